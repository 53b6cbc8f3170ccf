#pragma once

#include "models/products/code_owner.h"
#include "models/products/create_pending_product_input.h"
#include "models/products/product_lookup_option.h"
#include "services/purchasing_items/sell_price_suggestion.h"
#include "views/categories/widgets/pending_review_sheet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>


class LabeledTextField;
class MyTextField;
class QLabel;
class QVBoxLayout;
class _AlternativeBarcodesSection;
class _DialogActions;
class _PackagingSummary;

// "Add new item", "This item already exists. Existing item selected." and the warning snack bar
// that shows the latter.
QString addNewItemLabel();
QString existingItemSelectedLabel();
void showExistingItemNotice(QWidget *context);

// What the callers pass to the add and edit product dialog. An initial input selects edit mode.
struct AddProductDialogParams {
    using Loader = std::function<QCoro::Task<QList<ProductLookupOption>>()>;

    std::optional<QString> initialName;
    std::optional<QString> initialBarcode;
    std::optional<QString> initialQrCode;
    std::optional<CreatePendingProductInput> initialInput;
    std::optional<QString> productId;
    std::optional<PendingProductEdit> pendingEdit;
    std::optional<SellPriceSuggestion> sellPriceSuggestion;
    QString currencySuffix;
    bool keepOpenAfterSave = false;
    Loader loadCategories;
    Loader loadDosageForms;
    Loader loadActiveIngredients;
    Loader loadUnits;
    std::function<QCoro::Task<std::optional<ProductLookupOption>>(QString name)> createActiveIngredient;
};

class PurchasingItemsService;
// The pick-list loaders and the ingredient creation of the purchasing service.
AddProductDialogParams purchasingDialogParams(PurchasingItemsService &service);

// One line of the active-ingredient block.
struct _IngredientRow {
    QPointer<QWidget> widget;
    MyTextField *ingredientController = nullptr;
    MyTextField *strengthController = nullptr;
    MyTextField *unitController = nullptr;
    std::optional<QString> ingredientId;
    std::optional<QString> unitId;
};

// The form of the dialog, whatever the caller's result type: the result of onSubmit travels
// type-erased and AddProductDialog<T> gives it back typed.
class _AddProductDialogState : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<std::any>(CreatePendingProductInput)>;
    using ScannerOpener = std::function<QCoro::Task<std::optional<QVariantMap>>(QWidget *context)>;

    _AddProductDialogState(AddProductDialogParams params, Submit onSubmit,
                           std::shared_ptr<std::optional<std::any>> result, QWidget *parent = nullptr);
    ~_AddProductDialogState() override;

    // Opens the dialog over context's window: onSubmit's result, or none when it closed without one.
    static QCoro::Task<std::optional<std::any>> open(QWidget *context, AddProductDialogParams params, Submit onSubmit);
    // The scanner screen the camera icons open (tests put their own).
    static ScannerOpener &scannerOpener();

    bool _isEditing() const { return params_.initialInput.has_value(); }
    bool lookupsLoaded() const { return lookupsDone_; }
    bool isSaving() const { return _saving; }
    std::optional<QString> error() const { return _error; }
    const QList<_IngredientRow> &ingredientRows() const { return _ingredientRows; }
    const QStringList &alternativeCodes() const { return alternativeBarcodes; }
    QList<ProductLookupOption> ingredientOptions() const { return _ingredientOptions; }
    std::optional<QString> selectedCategoryId() const { return _selectedCategoryId; }
    std::optional<QString> selectedDosageFormId() const { return _selectedDosageFormId; }
    QWidget *sharedGroup() const { return sharedGroup_; }

    // The steps, public for the widgets that run them and for tests.
    std::optional<CreatePendingProductInput> _buildInput();
    QCoro::Task<void> _submit();
    QCoro::Task<void> _scanInto(MyTextField *field);
    QCoro::Task<void> _pickExpiryDate();
    QCoro::Task<void> _promptAddAlternativeBarcode();
    QCoro::Task<void> _appendAlternativeBarcode(QString code);
    QCoro::Task<void> _openCategoryPicker();
    QCoro::Task<void> _openDosageFormPicker();
    QCoro::Task<void> _openIngredientPickerForRow(int rowIndex, bool loading);
    QCoro::Task<void> _openUnitPicker(int rowIndex);
    void _addIngredientRow();
    void _removeIngredientRow(int index);
    void _removeAlternativeBarcode(const QString &code);
    void _resetForm();

    static QString _formatNumber(double value);
    static bool _isQrScanFormat(const QVariant &format);
    // Accepts an empty text or digits with at most one decimal point.
    // A finite number of a trimmed text, or none.
    static std::optional<double> _readNumber(const QString &text);
    // The integer of a trimmed text, or none.
    static std::optional<int> _readInteger(const QString &text);

private:
    QCoro::Task<void> _loadLookups();
    void _resolvePrefillLabels();
    QCoro::Task<void> _save(CreatePendingProductInput input, bool isBind);
    QCoro::Task<void> _offerExistingProduct(CodeOwner owner, CreatePendingProductInput input);
    QCoro::Task<void> _openLookupSheet(bool enabled, std::function<void(const ProductLookupOption &)> onSelected,
                                       QList<ProductLookupOption> options, QString title);
    void _fail(const QString &message);
    void _setError(std::optional<QString> error);
    void _setSaving(bool saving);
    void _close(std::optional<std::any> result);
    void _buildForm();
    QWidget *_sharedCatalogFields();
    QWidget *_ingredientLine(int index);
    void _rebuildIngredientLines();
    void _fillFromParams();
    std::optional<QString> _cleanText(MyTextField *field) const;

    AddProductDialogParams params_;
    Submit onSubmit_;
    std::shared_ptr<std::optional<std::any>> result_;

    LabeledTextField *nameController = nullptr;
    LabeledTextField *categoryController = nullptr;
    LabeledTextField *dosageFormController = nullptr;
    LabeledTextField *barcodeController = nullptr;
    LabeledTextField *qrCodeController = nullptr;
    LabeledTextField *descriptionController = nullptr;
    LabeledTextField *reorderLimitController = nullptr;
    LabeledTextField *stripCountController = nullptr;
    LabeledTextField *pillCountController = nullptr;
    LabeledTextField *costPriceController = nullptr;
    LabeledTextField *sellPriceController = nullptr;
    LabeledTextField *expiryDateController = nullptr;
    QPointer<QWidget> nameFocusNode;

    QStringList alternativeBarcodes;
    // Codes whose owner is being looked up: the first scan of a code is the one added.
    QStringList checkingAlternatives_;
    QList<ProductLookupOption> _categoryOptions, _dosageFormOptions, _ingredientOptions, _unitOptions;
    QList<_IngredientRow> _ingredientRows;
    std::optional<QString> _selectedCategoryId, _selectedDosageFormId;
    bool lookupsDone_ = false;
    std::optional<QString> _error;
    bool _saving = false;

    QWidget *sharedGroup_ = nullptr;
    QVBoxLayout *ingredientBox_ = nullptr;
    QWidget *ingredientLines_ = nullptr;
    _AlternativeBarcodesSection *alternativeSection_ = nullptr;
    _PackagingSummary *packaging_ = nullptr;
    _DialogActions *actions_ = nullptr;
    QLabel *errorLine_ = nullptr;
};

// The add and edit product dialog, generic in its caller's result.
template <typename T>
class AddProductDialog {
public:
    using Params = AddProductDialogParams;
    using OnSubmit = std::function<QCoro::Task<T>(CreatePendingProductInput)>;

    // onSubmit's result, or none when the dialog closed without one (close, Cancel, a tap outside,
    // or kept open after saves until it was closed).
    static QCoro::Task<std::optional<T>> show(QWidget *context, Params params, OnSubmit onSubmit)
    {
        // Named: GCC 12 destroys a function object made inside an awaited call twice.
        const _AddProductDialogState::Submit submit = [onSubmit](CreatePendingProductInput input) {
            return erase(onSubmit, std::move(input));
        };
        const std::optional<std::any> result = co_await _AddProductDialogState::open(context, std::move(params), submit);
        if (!result)
            co_return std::nullopt;
        co_return std::any_cast<T>(*result);
    }

private:
    static QCoro::Task<std::any> erase(OnSubmit onSubmit, CreatePendingProductInput input)
    {
        T value = co_await onSubmit(std::move(input));
        co_return std::any(std::move(value));
    }
};
