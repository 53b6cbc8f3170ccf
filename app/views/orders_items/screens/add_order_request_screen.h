#pragma once

#include "models/order_request/order_request_model.h"
#include "models/shared/party_option.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class CustomOneSelectDropdown;
class FormSmallActionsBtns;
class MyTextField;
class OrderRequestsController;
class QVBoxLayout;

// The form of a new purchase order request, or of an edit of one (exactly when a request is given):
// supplier, invoice number, invoice date and the three totals. Shown in a dialog.
class AddOrderRequestScreen : public QWidget {
    Q_OBJECT
public:
    AddOrderRequestScreen(std::optional<OrderRequestModel> request, OrderRequestsController *controller,
                          QWidget *parent = nullptr);

    bool isEditing() const { return request_.has_value(); }
    QCoro::Task<void> _loadSuppliers();
    QCoro::Task<void> _openDatePicker();
    QCoro::Task<void> _onSave();
    void _onSupplierChosen(const QString &text);

    MyTextField *invoiceNumberController() const { return invoiceNumber_; }
    MyTextField *invoiceDateController() const { return invoiceDate_; }
    MyTextField *subTotalController() const { return subTotal_; }
    MyTextField *discountController() const { return discount_; }
    MyTextField *totalController() const { return total_; }
    std::optional<QString> selectedSupplierId() const { return selectedSupplierId_; }
    QString selectedSupplierText() const { return selectedSupplierText_; }
    const QList<PartyOption> &supplierOptions() const { return options_; }
    CustomOneSelectDropdown *supplierDropdown() const { return supplierDropdown_; }
    bool suppliersLoaded() const { return suppliersLoaded_; }

    // "yyyy-MM-dd" with a two-digit month and day.
    static QString _ymd(const QDate &date);
    // A decimal read from the trimmed text; 0 when empty or unreadable.
    static double _amount(const QString &text);

private:
    void _buildSupplierDropdown();
    MyTextField *amountField(QVBoxLayout *column, const QString &label, const QString &name, std::optional<double> value);

    std::optional<OrderRequestModel> request_;
    QPointer<OrderRequestsController> controller_;
    std::optional<QDateTime> chosenDate_;
    std::optional<QString> selectedSupplierId_;
    QString selectedSupplierText_;
    QList<PartyOption> options_;
    bool suppliersLoaded_ = false;
    bool saving_ = false;

    QVBoxLayout *supplierSlot_ = nullptr;
    CustomOneSelectDropdown *supplierDropdown_ = nullptr;
    MyTextField *invoiceNumber_ = nullptr;
    MyTextField *invoiceDate_ = nullptr;
    MyTextField *subTotal_ = nullptr;
    MyTextField *discount_ = nullptr;
    MyTextField *total_ = nullptr;
    FormSmallActionsBtns *buttons_ = nullptr;
};
