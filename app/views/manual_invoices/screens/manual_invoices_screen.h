#pragma once

#include "services/manual_invoices/manual_invoices_service.h"
#include "services/manual_invoices/pharmacy_seals_service.h"
#include "views/manual_invoices/widgets/manual_invoice_delivery.h"

#include <QCoroTask>
#include <QFrame>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// One invoice of the list: title and number, customer, date and line count, total and actions.
class _InvoiceCard : public QFrame {
    Q_OBJECT
public:
    _InvoiceCard(const ManualInvoice &invoice, bool compact, std::function<void()> onOpen, std::function<void()> onExport,
                 std::function<void()> onPrint, std::function<void()> onDelete, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onOpen_;
};

// The pharmacy's manual invoices, page by page, with a server-side search; the manager opens,
// writes, exports, prints and deletes them.
class ManualInvoicesScreen : public QWidget {
    Q_OBJECT
public:
    // Defaults from the registry and the current role; tests give their own.
    struct Inputs {
        ManualInvoicesService *service = nullptr;
        PharmacySealsService *sealsService = nullptr;
        std::optional<QString> organizationId;
        std::optional<bool> isManager;
    };
    explicit ManualInvoicesScreen(QWidget *parent = nullptr);
    explicit ManualInvoicesScreen(Inputs inputs, QWidget *parent = nullptr);
    ~ManualInvoicesScreen() override;

    ManualInvoiceHandOut handOut = defaultManualInvoiceHandOut();
    // The search pause.
    int queryDelayMs = 350;
    // Opens the form and completes when it closes; tests replace it.
    std::function<QCoro::Task<void>(std::optional<ManualInvoice>)> openForm;

    QCoro::Task<void> _load(bool reset = false);
    QCoro::Task<void> _reload() { return _load(true); }
    QCoro::Task<void> _open(std::optional<ManualInvoice> invoice);
    QCoro::Task<void> _export(ManualInvoice invoice, bool print);
    QCoro::Task<void> _delete(ManualInvoice invoice);
    void _onQueryChanged(const QString &text);

    const QList<ManualInvoice> &invoices() const { return invoices_; }
    int currentPage() const { return currentPage_; }
    bool hasMore() const { return more_; }
    bool loading() const { return loading_; }
    const QString &nextNumber() const { return nextNumber_; }
    const std::optional<ManualInvoiceFailure> &failure() const { return failure_; }

private:
    void render();
    QWidget *message(const QString &title, const QString &detail = {}, const QString &button = {},
                     std::function<void()> action = {});

    ManualInvoicesService *service_ = nullptr;
    PharmacySealsService *sealsService_ = nullptr;
    QString orgId_;
    bool isManager_ = false;
    QList<ManualInvoice> invoices_;
    int currentPage_ = 0;
    bool more_ = false;
    QString nextNumber_ = QStringLiteral("1");
    bool loading_ = false;
    std::optional<ManualInvoiceFailure> failure_;
    QString query_;
    QTimer queryTimer_;
    int loadGeneration_ = 0;

    QLineEdit *search_ = nullptr;
    QVBoxLayout *list_ = nullptr;
};

void registerManualInvoicesRoutes();
