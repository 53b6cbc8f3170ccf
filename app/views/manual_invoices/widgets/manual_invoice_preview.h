#pragma once

#include "models/manual_invoices/manual_invoice_model.h"
#include "services/manual_invoices/pharmacy_seals_service.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

// The live preview of the manual-invoice form: the document's pages as images in a scrolling view,
// without any action bar. It builds again only when the invoice or the seals changed, 600 ms after
// the last change, off the UI thread.
class ManualInvoicePreview : public QWidget {
    Q_OBJECT
public:
    explicit ManualInvoicePreview(QWidget *parent = nullptr, int delayMs = 600);

    // Takes the invoice and the seals the form shows now.
    void setInvoice(const ManualInvoice &invoice, const PharmacySeals &seals);

    // The payload's JSON text with the seals' byte length and update time.
    static QString _signatureOf(const ManualInvoice &invoice, const PharmacySeals &seals);

    int buildCount() const { return builds_; }
    int pageCount() const { return pages_; }
    bool building() const { return running_ > 0; }

signals:
    void built();

private:
    QCoro::Task<void> rebuild();

    QString signature_;
    ManualInvoice invoice_;
    PharmacySeals seals_;
    QTimer timer_;
    int builds_ = 0;
    int pages_ = 0;
    int running_ = 0;
    int generation_ = 0;
    QScrollArea *scroll_ = nullptr;
    QWidget *pagesBox_ = nullptr;
    QVBoxLayout *pagesLayout_ = nullptr;
    QProgressBar *progress_ = nullptr;
};
