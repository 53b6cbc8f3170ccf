#pragma once

#include "core/error/failure.h"
#include "models/organization_products/organization_product_model.h"
#include "models/stocktaking/stocktaking_product_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class CustomMultiFields;
class LedgerRangeError;
class LiveCostPriceSuggestion;
class MyTextField;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class StocktakingService;
class StoragesService;
class _ProductSuggestionsLayer;
class DropdownOverlay;

enum class _InventoryTypeMode { primary, seasonal, custom, unknown };

// Closes the page that holds a screen (the top page of the stack), or just the screen when it is
// not on the stack.
void closeInventoryPage(QWidget *screen);

// The count line form: one counted product of a stocktaking, added (the form stays open for the
// next product) or corrected (it closes after saving). The product is chosen by search, by a
// scanner burst or by the camera; boxes, strips and pills give the counted quantity and its
// difference from the system quantity; cost, public price, reorder limit, expiry and batch go
// with the line.
class AddCategoryToInventory : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString stocktakingId;
        std::optional<QString> organizationId;
        std::optional<QString> userId;
        std::optional<QString> storageId;
        std::function<void()> onSaved;
        std::optional<StocktakingProductModel> existingProduct;
        std::optional<QString> stocktakingTitle;
        std::optional<QString> stocktakingType;
        std::optional<QString> prefilledBarcode;
        StocktakingService *service = nullptr;
        StoragesService *storages = nullptr;
    };
    explicit AddCategoryToInventory(Args args, QWidget *parent = nullptr);
    ~AddCategoryToInventory() override;

    bool _isStocktakingMode() const;
    bool _isEditMode() const { return args_.existingProduct.has_value(); }
    _InventoryTypeMode _resolveInventoryType() const;
    bool _canEditItemFields() const;
    bool _canEditPrice() const;
    bool _canSaveItem() const;
    bool _searchTextIsSelectedProduct() const;
    std::optional<QString> _expiryDateError() const;

    void _onProductSearchChanged();
    void _onProductFocusChanged();
    void _onProductSearchTap();
    QCoro::Task<void> _searchProductsFromDb(QString text, bool userRequested = false);
    void _showOrUpdateProductSuggestionsOverlay();
    void _hideProductSuggestionsOverlay();
    QCoro::Task<void> _selectProduct(OrganizationProductModel product);
    void _clearSelectedProduct(bool clearSearchText = true);
    QCoro::Task<void> _handleScannedCode(QString code);
    QCoro::Task<void> _handleScanExactMiss(QString code);
    bool _rejectImplausibleScan(const QString &code);
    void _handleStocktakingScanMiss(const QString &code);
    QCoro::Task<void> _onBarcodeScanned();
    QCoro::Task<void> _openAddProductDialog();
    OrganizationProductModel _createdPendingProductToInventoryProduct(const struct PurchaseSearchProductModel &created,
                                                                      const struct CreatePendingProductInput &input) const;
    QCoro::Task<void> _runGs1Capture();
    // The camera opened with the focus and the suggestions put away: the scanned text, empty when
    // nothing came back.
    QCoro::Task<QString> _scanWithCamera();

    void _applyExistingProduct();
    QCoro::Task<void> _syncSelectedProductContext(OrganizationProductModel product, bool preserveCountInputs = false,
                                                  bool preserveCountedCostPrice = false,
                                                  std::optional<QDate> preferredExpiryDate = std::nullopt);
    QCoro::Task<std::optional<double>> _resolvePerStorageQuantity(QString organizationProductId);
    void _updateActualQuantityAndDifference();
    QCoro::Task<void> _onSave();
    void _resetFormAfterSave();
    static QString _saveFailureText(const Failure &failure);
    static QString _formatSignedDecimal(double value);
    static QString dateText(const QDate &date);
    static std::optional<QString> _packagingSubtitle(bool productSelected, std::optional<qint64> count,
                                                     const QString &missing, const QString &unit);

    // The search pause after typing (180 ms).
    int searchDebounceMs = 180;
    // The camera scanner; unset: the scanner screen.
    std::function<QCoro::Task<std::optional<QVariantMap>>()> cameraScanner;
    // The GTIN link of the catalogue (product id, code → "created", "alreadyLinked", "conflict" with
    // the owner's name, "invalid"); unset: the products service.
    struct GtinLink {
        QString status;
        std::optional<QString> ownerName;
    };
    std::function<QCoro::Task<GtinLink>(QString productId, QString gtin)> attachGtin;

    // Fields (tests read and type into them).
    MyTextField *productSearchController = nullptr;
    MyTextField *numberBoxesController = nullptr;
    MyTextField *numberTapesController = nullptr;
    MyTextField *numberGrainsController = nullptr;
    MyTextField *currentQuantityController = nullptr;
    MyTextField *totalAmountController = nullptr;
    MyTextField *differenceQuantityController = nullptr;
    MyTextField *costPriceController = nullptr;
    MyTextField *publicPriceController = nullptr;
    MyTextField *reorderLimitController = nullptr;
    MyTextField *fromDateController = nullptr;
    MyTextField *lotController = nullptr;

    const std::optional<OrganizationProductModel> &selectedProduct() const { return _selectedProduct; }
    const QList<OrganizationProductModel> &productResults() const { return _productResults; }
    bool suggestionsShown() const;
    QListWidget *suggestionsList() const;
    std::optional<QString> lineGtin() const { return _lineGtin; }
    std::optional<QString> pendingScanCode() const { return _pendingScanCode; }
    QDate preferredExpiryDate() const { return _preferredExpiryDate; }
    // The expiry calendar: a panel under the field on desktop windows, a dialog elsewhere; both
    // open on the preferred expiry date.
    void _openExpiryCalendar();
    QWidget *expiryCalendarPanel() const;
    int searchRuns() const { return searchRuns_; }
    bool isLoadingContext() const { return _isLoadingContext; }
    bool isSaving() const { return _isSaving; }
    CustomMultiFields *countFields() const { return countFields_; }
    LedgerRangeError *costGuard() const { return costGuard_; }
    LedgerRangeError *differenceGuard() const { return differenceGuard_; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void retranslate();
    void refreshItemFields();
    void clearItemFields();
    void setSearchTextSilently(const QString &text);
    void _setCostPriceFieldValue(std::optional<double> value);
    void _setPublicPriceFieldValue(std::optional<double> value);
    void _setReorderLimitFieldValue(std::optional<qint64> value);
    void rebuildPriceSuggestion();
    StocktakingService &service() const;
    QString organizationId() const { return args_.organizationId.value_or(QString()); }

    Args args_;
    std::optional<OrganizationProductModel> _selectedProduct;
    QList<OrganizationProductModel> _productResults;
    bool _isSearching = false;
    bool _isLoadingContext = false;
    bool _showSuggestions = false;
    bool _suppressSearchListener = false;
    bool _matchedExistingProduct = false;
    bool _isSaving = false;
    std::optional<QString> _pendingScanCode;
    std::optional<QString> _lineGtin;
    std::optional<QString> _initialPublicPriceText;
    std::optional<QString> _initialReorderLimitText;
    QDate _preferredExpiryDate;
    int _searchSeq = 0;
    int searchRuns_ = 0;
    QTimer *_searchDebounce = nullptr;
    QPointer<_ProductSuggestionsLayer> _suggestionsEntry;

    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QLabel *selectorCaption_ = nullptr;
    QWidget *selectorBox_ = nullptr;
    QToolButton *clearButton_ = nullptr;
    QToolButton *cameraButton_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QWidget *itemFields_ = nullptr;
    CustomMultiFields *countFields_ = nullptr;
    LedgerRangeError *costGuard_ = nullptr;
    LedgerRangeError *differenceGuard_ = nullptr;
    QWidget *suggestionHost_ = nullptr;
    LiveCostPriceSuggestion *suggestion_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QLabel *expiryError_ = nullptr;
    QPointer<DropdownOverlay> expiryOverlay_;
    QList<QPair<QLabel *, std::function<QString()>>> labels_;
};
