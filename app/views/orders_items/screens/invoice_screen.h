#pragma once

#include "core/utils/coalesced_call.h"
#include "models/order_request/order_request_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "controllers/order_requests/invoice_controller.h"
class MyTextField;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

// The lines of one purchase order request (shown as an invoice and its items): search, details,
// and the add, edit and delete actions. Without a request only "Invoice Number" is shown.
class InvoiceScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceScreen(std::optional<OrderRequestModel> request, QWidget *parent = nullptr);
    ~InvoiceScreen() override;

    InvoiceController *controller() const { return controller_; }
    MyTextField *searchField() const { return search_; }

    QCoro::Task<void> _showAddInvoiceItemDialog();
    QCoro::Task<void> _showEditInvoiceItemDialog(InvoiceItemViewModel line);
    QCoro::Task<void> _confirmDeleteInvoiceItem(InvoiceItemViewModel line);
    // The delete question: "Skip" answers false, "Delete" true, any other close false.
    static QCoro::Task<bool> _askDelete(QWidget *context, QString productName);

protected:
    // A new language builds the page again; the search text stays.
    void changeEvent(QEvent *event) override;

private:
    void _buildFrame();
    void _scheduleRender();
    void _render();

    std::optional<OrderRequestModel> request_;
    QPointer<InvoiceController> controller_;
    bool ownsController_ = false;
    QString tag_;
    MyTextField *search_ = nullptr;
    QWidget *frame_ = nullptr;
    QStackedLayout *stack_ = nullptr;
    QWidget *loading_ = nullptr;
    QWidget *listPage_ = nullptr;
    QVBoxLayout *listLayout_ = nullptr;
    QLabel *empty_ = nullptr;
    CoalescedCall renderLater_{this, [this] { _render(); }};
};
