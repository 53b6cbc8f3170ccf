#pragma once

#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "core/widgets/shared_enums.h"
#include "services/products/products_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BarcodeWedgeScope;
class ListViewNumbers;
class QAction;
class QToolButton;
class OrganizationStoragesWatch;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QBoxLayout;
class QVBoxLayout;
class SharedDraftsWatch;
namespace syncdb {
class Watch;
}

// The purchase workspace: the form column (supplier, invoice number, note) beside the invoice
// section (discount mode, lines, totals, Cancel, Share and Save), and the inbox of drafts sent to
// the manager. Owns its workspace controller for as long as it is shown.
class PurchasingItemsScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        PurchasingItemsScreenType type = PurchasingItemsScreenType::payment;
        std::optional<PurchaseDraftSlot> initialDraftSlot;
        std::optional<PurchaseDraftSlot> reorderDraftSlot;
        std::optional<int> reorderTargetSlot;
        CacheController *cache = nullptr; // none: the registered one
        // The product search; none: the purchasing service's (tests hold answers back).
        std::function<QCoro::Task<QList<PurchaseSearchProductModel>>(QString, QString)> searchProducts;
        // The latest expiry known for a product; none: the purchasing service's.
        std::function<QCoro::Task<std::optional<QString>>(QString, QString)> latestKnownExpiry;
        // The camera scanner, the link of a GTIN and its owner; none: the scanner screen and the
        // products service (tests script them).
        std::function<QCoro::Task<std::optional<QVariantMap>>()> cameraScanner;
        std::function<QCoro::Task<GtinAttachOutcome>(QString, QString)> attachGtin;
        std::function<QCoro::Task<std::optional<QString>>(QString)> findProductIdByGtin;
    };
    explicit PurchasingItemsScreen(Args args, QWidget *parent = nullptr);
    ~PurchasingItemsScreen() override;

    // Opens a workspace over the current page under "/purchasing_items_payment" or
    // "/purchasing_items_refund" (the openers: shortages, purchase history, the return button).
    static PurchasingItemsScreen *push(Args args);

    PurchaseWorkspaceController &controller() { return *controller_; }
    QColor accent() const;
    const QString &controllerTag() const { return _controllerTag; }
    bool multiStorageEnabled() const { return _multiStorageEnabled; }
    BarcodeWedgeScope *wedgeScope() const { return scope_; }

    // Keys and line entry.
    bool _handlePurchaseHotkeys(const QKeyEvent &event);
    bool _isDesktop() const;
    void _submitCurrentItem();
    // The usual quantity of the product in the line editor (its newest purchases), once read.
    std::optional<double> usualQuantity() const { return usualQuantity_; }
    static bool _isPositiveEntry(const QString &text);
    bool _shouldShowRetailFields() const;
    void _toggleRetailPurchase();
    bool _isLivePurchasingSurface() const;
    void _autoFocusItemSearch();
    void _onShellSectionChanged();

    // The form column: header fields, tabs, search, the item form and its pickers.
    std::optional<QDateTime> _returnSourceDate() const;
    QString supplierFieldText() const;
    QCoro::Task<void> _openSupplierPicker();
    QCoro::Task<void> _pickInvoiceDate();
    QCoro::Task<void> openExpiryDatePicker();
    QCoro::Task<void> _runGs1Capture();
    QCoro::Task<void> _openCameraSearch();
    void _revealBonusField();
    bool _shouldShowBonusField() const;
    int visibleTabCount() const;
    QWidget *_buildFieldIconAction(const QString &icon, std::function<void()> onTap, const QString &tooltip, bool filled = false);

    // Search results and adding products.
    QCoro::Task<void> _handleScannedCode(QString code);
    QCoro::Task<void> _onResultSelected(PurchaseSearchProductModel product);
    QCoro::Task<void> _openAddProductDialog(QString searchText);

    // Handlers of the invoice section.
    QCoro::Task<void> _onSaveInvoice();
    // True for Save, false for Cancel or a dismissal.
    QCoro::Task<bool> _confirmSaveInvoice();
    QCoro::Task<void> _onSubmitToManager();
    void _onCancel();
    QCoro::Task<void> _openSharedDraftsInbox();

    // The action row of the title: return (or back), history, inbox and the clearing buttons.
    QWidget *_buildActionRow();
    QWidget *_buildIconActionButton(const QString &icon, std::function<void()> onTap, const QString &name);
    QWidget *_buildClearButton(const QString &icon, std::function<void()> onTap, const QString &label,
                               bool isDestructive = false, const QString &name = {});
    QWidget *_buildInboxButton();
    QCoro::Task<void> _onClearCurrentSlot();
    QCoro::Task<void> _onClearAllSlots();
    // A danger confirmation with the confirm label "Delete"; runs the action when confirmed.
    QCoro::Task<bool> _showClearConfirmation(QString message, std::function<void()> action, QString title);
    QCoro::Task<void> _openStoragePicker();
    // Opens the purchase history; its re-orders and returns open workspaces of their own.
    QCoro::Task<void> _openHistory();
    // Opens a workspace as a page of its own and completes when that page closes.
    static QCoro::Task<void> open(Args args);
    // The number the inbox badge shows ("99+" above 99; empty for none).
    static QString badgeText(int count);
    QCoro::Task<void> _onOpenDraft(SharedPurchaseDraft draft);
    QCoro::Task<void> _onDiscardDraft(SharedPurchaseDraft draft);
    static QString _formatTaxPercent(double percent);
    // The confirmation's total: two decimals, then a space and the symbol when there is one.
    QString confirmTotalText() const;

private:
    void redraw(quint32 sections);
    void buildFormColumn(QVBoxLayout *column);
    QWidget *_buildSupplierField();
    QWidget *_buildStorageField();
    QWidget *_buildInvoiceDateRow();
    QWidget *_buildSearchSection();
    QWidget *_buildSearchField(QWidget *parent);
    QWidget *_buildInventoryForm();
    QWidget *_buildAddItemButton();
    QWidget *_buildPriceHistoryAction();
    void _styleFieldIconAction(QToolButton *button, bool filled);
    QCoro::Task<std::optional<QVariantMap>> _scanWithCamera();
    void rebuildHeaderFields();
    void rebuildTabStrip();
    void _buildSearchResults();
    void _syncDisplayControllers();
    void _subscribeToMultiStorageState();
    void rebuildInvoiceSection();
    void rebuildItems();
    void _buildInvoiceSection();
    // Puts the widgets into the layout in this order, moving only those out of place.
    static void _placeInOrder(QBoxLayout *layout, const QList<QWidget *> &widgets);
    void rebuildClearButtons();
    void updateInboxBadge();

    QString _controllerTag;
    std::unique_ptr<PurchaseWorkspaceController> ownedController_; // without a registry (tests)
    PurchaseWorkspaceController *controller_ = nullptr;
    bool _autoFocusesItemSearch = false;
    bool _multiStorageEnabled = false;
    bool _retailRevealed = false;
    std::optional<QString> _bonusRevealedProductId;
    QPointer<syncdb::Watch> organizationWatch_;
    QPointer<OrganizationStoragesWatch> storagesWatch_;
    int hotkeyHandler_ = -1;
    BarcodeWedgeScope *scope_ = nullptr;
    QLineEdit *search_ = nullptr;
    QWidget *resultsHost_ = nullptr;
    QVBoxLayout *results_ = nullptr;
    QWidget *retailRow_ = nullptr;
    QWidget *bonusBox_ = nullptr;
    QLineEdit *currentQuantity_ = nullptr;
    QLineEdit *totalQuantity_ = nullptr;
    QLineEdit *itemTotal_ = nullptr;
    Args hooks_; // the scanner and GTIN hooks only
    ListViewNumbers *tabs_ = nullptr;
    QWidget *headerHost_ = nullptr;
    QWidget *returnNoteHost_ = nullptr;
    QWidget *storageBox_ = nullptr;
    QWidget *dateBox_ = nullptr;
    QPushButton *dateRow_ = nullptr;
    QLabel *backdateNotice_ = nullptr;
    QAction *searchClear_ = nullptr;
    QWidget *productTools_ = nullptr;
    QString toolsProductId_;
    QToolButton *retailToggle_ = nullptr;
    QLabel *stripsHint_ = nullptr;
    QLineEdit *stripsField_ = nullptr;
    QLineEdit *pillsField_ = nullptr;
    QLabel *pillsHint_ = nullptr;
    QWidget *suggestionHost_ = nullptr;
    std::optional<SellPriceSuggestion> shownSuggestion_;
    QList<QLabel *> currencySuffixes_;
    QPushButton *addItem_ = nullptr;
    QList<QLineEdit *> lineEditorFields_; // where Enter adds the line
    QWidget *lineEditor_ = nullptr;       // the fields of the line being added or edited
    // The product whose usual quantity was asked for, and the answer; a line ten times off it asks first.
    QString usualQuantityFor_;
    std::optional<double> usualQuantity_;
    bool askingAboutQuantity_ = false;
    void _readUsualQuantity();
    void _commitCurrentItem();
    QCoro::Task<void> _confirmQuantityThenCommit(QString productId, double entered, double usual);
    QPointer<SharedDraftsWatch> drafts_;
    QList<SharedPurchaseDraft> latestDrafts_;
    quint32 pending_ = 0;
    QPushButton *supplier_ = nullptr;
    QLabel *error_ = nullptr;
    QWidget *invoiceHost_ = nullptr;
    QVBoxLayout *invoice_ = nullptr;
    QWidget *itemsHost_ = nullptr;
    // The invoice column's parts around the lines, built once.
    struct InvoiceParts {
        QWidget *toggle = nullptr;
        QPushButton *totalMode = nullptr;
        QPushButton *perItemMode = nullptr;
        QLabel *warning = nullptr;
        QList<QPair<QLabel *, QLabel *>> totals; // caption and figure of each row
        QPushButton *cancel = nullptr;
        QPushButton *share = nullptr;
        QPushButton *save = nullptr;
    } invoiceParts_;
    QString clearButtonsShown_; // which clearing buttons show, in which language
    QVBoxLayout *items_ = nullptr;
    QLabel *itemsEmpty_ = nullptr;
    QHash<QString, class PurchaseDraftItemCard *> cards_;
    QWidget *overlay_ = nullptr;
    QWidget *clearHost_ = nullptr;
    QLabel *badge_ = nullptr;
    QPushButton *storageButton_ = nullptr;
};

// The dialog of the Share button: a note for the manager; completes with the note on Send and with
// nothing on Cancel or a dismissal.
class _SubmitToManagerDialog : public QWidget {
    Q_OBJECT
public:
    explicit _SubmitToManagerDialog(QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QString>> show(QWidget *context);

private:
    QPlainTextEdit *note_ = nullptr;
};

// Installs the workspace's screens: the drawer section (purchases) and the return workspace.
void registerPurchasingItemsRoutes();
