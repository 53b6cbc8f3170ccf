#pragma once

#include "models/products/product_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CategoryDropdownManual;
class FormSmallActionsBtns;
class InvoiceController;
class MyTextField;
class OrderRequestsController;
class ProductsService;
class QLabel;

// The form, in a dialog over the lines screen, that adds one line to the open request: a catalogue
// product picked from pages of 30 (products already on the request left out) or by scanning, the
// quantity, cost price, expiry date, bonus, discount and reorder limit.
class AddInvoiceItemScreen : public QWidget {
    Q_OBJECT
public:
    AddInvoiceItemScreen(QStringList excludedProductIds, InvoiceController *invoice, OrderRequestsController *requests,
                         ProductsService *products = nullptr, QWidget *parent = nullptr);

    std::function<void()> onSaved;
    // The organisation a scan is resolved in; by default that of the current role.
    std::function<QString()> organizationId;
    // The camera scan; by default the scanner screen.
    std::function<QCoro::Task<std::optional<QVariantMap>>(QWidget *)> openScanner;

    QCoro::Task<void> _loadFirstPage();
    QCoro::Task<void> _loadMore();
    QCoro::Task<void> _onSearchInDb(QString query);
    void _onSearchCleared();
    bool _isExcluded(const ProductModel &product) const;
    void _onProductNameSelected(const QString &name);
    QCoro::Task<void> _onScanBarcodeOrQr();
    QCoro::Task<void> _handleScannedCode(QString code);
    QCoro::Task<void> _openDatePicker();
    bool _validateForm();
    QCoro::Task<void> _onSave();
    // The tie question: the chosen product, none on Cancel or a close.
    static QCoro::Task<std::optional<ProductModel>> _askTie(QWidget *context, ProductModel best, ProductModel runnerUp);

    // What the form holds, for tests.
    const QList<ProductModel> &productList() const { return products_; }
    const std::optional<QList<ProductModel>> &searchResults() const { return searchResults_; }
    int offset() const { return offset_; }
    bool hasMore() const { return hasMore_; }
    bool isLoadingMore() const { return loadingMore_; }
    bool isFirstLoading() const { return firstLoading_; }
    std::optional<QString> selectedProductId() const { return selectedId_; }
    QString selectedProductName() const { return selectedName_; }
    std::optional<QDateTime> chosenExpireDate() const { return chosenExpiry_; }
    std::optional<QString> productError() const { return productError_; }
    std::optional<QString> quantityError() const { return quantityError_; }
    std::optional<QString> costError() const { return costError_; }
    std::optional<QString> expiryError() const { return expiryError_; }
    CategoryDropdownManual *dropdown() const { return dropdown_; }
    MyTextField *quantityField() const { return quantity_; }
    MyTextField *costField() const { return cost_; }
    MyTextField *bonusField() const { return bonus_; }
    MyTextField *discountField() const { return discount_; }
    MyTextField *reorderLimitField() const { return reorder_; }
    MyTextField *expireDateField() const { return expiry_; }
    void setExpiryForTesting(QDate date);

private:
    void _select(const ProductModel &product);
    void _refresh();
    QLabel *_errorText(const QString &name);
    void _buildProductDropdown();

    QStringList excluded_;
    QPointer<InvoiceController> invoice_;
    QPointer<OrderRequestsController> requests_;
    ProductsService *service_ = nullptr;
    QList<ProductModel> products_;
    std::optional<QList<ProductModel>> searchResults_;
    int offset_ = 0;
    bool hasMore_ = true;
    bool loadingMore_ = false;
    bool firstLoading_ = false;
    bool searching_ = false;
    bool saving_ = false;
    std::optional<QString> selectedId_;
    QString selectedName_;
    std::optional<QDateTime> chosenExpiry_;
    std::optional<QString> productError_, quantityError_, costError_, expiryError_;

    CategoryDropdownManual *dropdown_ = nullptr;
    MyTextField *quantity_ = nullptr;
    MyTextField *cost_ = nullptr;
    MyTextField *bonus_ = nullptr;
    MyTextField *discount_ = nullptr;
    MyTextField *reorder_ = nullptr;
    MyTextField *expiry_ = nullptr;
    QLabel *productErrorLabel_ = nullptr;
    QLabel *quantityErrorLabel_ = nullptr;
    QLabel *costErrorLabel_ = nullptr;
    QLabel *expiryErrorLabel_ = nullptr;
};
