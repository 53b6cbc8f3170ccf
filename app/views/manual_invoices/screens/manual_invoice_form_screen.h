#pragma once

#include "models/manual_invoices/manual_invoice_model.h"
#include "services/manual_invoices/manual_invoices_service.h"
#include "services/manual_invoices/pharmacy_seals_service.h"
#include "views/manual_invoices/widgets/manual_invoice_delivery.h"
#include "views/manual_invoices/widgets/pharmacy_seals_card.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class ManualInvoicePreview;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// What follows a successful save.
enum class ManualInvoiceSaveThen { stay, pdf, print };
QString toString(ManualInvoiceSaveThen then);

// Reads a typed number: Arabic-Indic digits converted, every comma read as a point; 0 when unreadable.
double parseNumber(const QString &text);

// One editable line of the form: its product (none when typed by hand) and three fields.
struct _LineEditor {
    std::optional<QString> productId;
    QWidget *row = nullptr;
    QLabel *badge = nullptr;
    QLabel *amount = nullptr;
    QPlainTextEdit *name = nullptr;
    QLineEdit *quantity = nullptr;
    QLineEdit *price = nullptr;

    ManualInvoiceLine toLine() const;
    // A whole number without a decimal point, any other in its shortest form.
    static QString _plain(double number);
};

// Writes a new manual invoice or edits one, saves it on the server and can hand out its document.
class ManualInvoiceFormScreen : public QWidget {
    Q_OBJECT
public:
    ManualInvoiceFormScreen(QString organizationId, std::optional<ManualInvoice> invoice, ManualInvoicesService &service,
                            PharmacySealsService &sealsService, QString nextNumber, QWidget *parent = nullptr);
    ~ManualInvoiceFormScreen() override;

    // Hands the document out; tests put their own in.
    ManualInvoiceHandOut handOut = defaultManualInvoiceHandOut();
    // The item search pause; tests shorten it.
    int searchDelayMs = 250;

    ManualInvoice _current() const;
    QCoro::Task<void> _save(ManualInvoiceSaveThen then);
    QCoro::Task<void> _deliver(ManualInvoice invoice, ManualInvoiceSaveThen then);
    void _addLine(const ManualInvoiceLine &line);
    void _removeLine(int index);
    void _onSearchChanged(const QString &text);
    QCoro::Task<void> _pickDate();
    QString _pharmacyHeader() const;

    const QString &invoiceId() const { return invoiceId_; }
    bool saving() const { return saving_; }
    int lineCount() const { return int(lines_.size()); }
    const QList<ManualInvoiceItemOption> &searchResults() const { return results_; }
    ManualInvoicePreview *preview() const { return preview_; }
    PharmacySealsCard *sealsCard() const { return sealsCard_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFormColumn();
    QWidget *buildItemsSection();
    QWidget *section(const QList<QWidget *> &children);
    QLineEdit *numberField(const QString &objectName);
    void addLineRow(const ManualInvoiceLine &line);
    void relayout();
    void refresh();
    void renderResults();
    void applyTitle();
    QCoro::Task<void> runSearch(QString text, int sequence);

    QString organizationId_;
    ManualInvoicesService &service_;
    PharmacySealsService &sealsService_;
    QString invoiceId_;
    bool isNew_ = true;
    QDate invoiceDate_ = QDate::currentDate();
    bool printStamp_ = false;
    bool printSignature_ = false;
    PharmacySeals seals_;
    bool saving_ = false;
    QTimer searchTimer_;
    QList<ManualInvoiceItemOption> results_;
    int searchSequence_ = 0;
    std::vector<std::unique_ptr<_LineEditor>> lines_;

    QLabel *title_ = nullptr;
    QPlainTextEdit *header_ = nullptr;
    QLineEdit *titleField_ = nullptr;
    QLineEdit *number_ = nullptr;
    QPushButton *date_ = nullptr;
    QLineEdit *customer_ = nullptr;
    QLineEdit *search_ = nullptr;
    QWidget *resultsBox_ = nullptr;
    QListWidget *resultsList_ = nullptr;
    QPushButton *addTyped_ = nullptr;
    QLabel *noLines_ = nullptr;
    QVBoxLayout *linesLayout_ = nullptr;
    QLineEdit *discount_ = nullptr;
    QLabel *subTotal_ = nullptr;
    QLabel *total_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
    QPlainTextEdit *footer_ = nullptr;
    PharmacySealsCard *sealsCard_ = nullptr;
    QWidget *previewPanel_ = nullptr;
    ManualInvoicePreview *preview_ = nullptr;
    QBoxLayout *body_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *formColumn_ = nullptr;
    QList<QPushButton *> actions_;
    bool wide_ = false;
};
