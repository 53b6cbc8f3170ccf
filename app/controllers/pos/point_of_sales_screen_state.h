#pragma once

#include "core/widgets/shared_enums.h"
#include "core/error/result.h"
#include "models/organization_products/pos_catalog_results.h"
#include "models/pos/invoice_tab_data.h"
#include "models/pos/pos_invoice_math.h"
#include "models/pos/pos_sale_records.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OrganizationProductsController;

// The texts of the point of sale's item entry fields and of the invoice's discount and tax.
struct PosEntryTexts {
    QString item;          // the item search's text
    QString currentQty;
    QString expiry;
    QString publicPrice;   // not shown as a field
    QString costPrice;     // not shown as a field
    QString averageCost;   // not part of a tab
    QString lastPurchase;  // shown from costPrice
    QString boxes;
    QString strips;
    QString pills;
    QString totalQty;
    QString unitPrice;
    QString total;
    QString discount;
    QString discountPercent;
    QString tax;
};

// A refund line's pinned cost: the basis and unit cost of that product on the invoice being returned.
struct RefundCostPin {
    std::optional<QString> basis;
    std::optional<double> unitCost;
};

// The state of the point-of-sale screen (sale or return): twenty invoice tabs, the working copy of the
// current tab in the item entry fields, the role gates, and the operations that move data between
// them and keep the stored draft in step. The screen's view renders it and asks it to act.
class PointOfSalesScreenState : public QObject {
    Q_OBJECT
public:
    enum Section : quint32 { Tabs = 1, Entry = 2, Cart = 4, Header = 8, Gates = 16, Storage = 32, All = ~0u };

    struct Args {
        PurchasingItemsScreenType screenType = PurchasingItemsScreenType::payment;
        QList<QVariantMap> returnSourceRows;
        QVariantMap returnSourceInvoice;
        QList<QVariantMap> resaleSourceRows;
        QVariantMap resaleSourceInvoice;
    };

    explicit PointOfSalesScreenState(Args args, QObject *parent = nullptr);
    ~PointOfSalesScreenState() override;

    const Args &args() const { return args_; }

    // --- State (the screen's table) ---
    QList<InvoiceTabData> tabs;
    int selectedTabIndex = 0;
    std::optional<int> savedTabCount;
    PosEntryTexts entry;
    QList<CartRow> cart;
    bool cartHasLines = false;
    std::optional<OrganizationProductModel> selectedProduct;
    bool isNearExpiry = false;
    bool isExpired = false;
    bool isOutOfStock = false;
    bool noCostRecorded = false;
    bool percentMode = false;
    bool mirrorGuard = false;
    std::optional<int> editIndex;
    bool busy = false;
    QList<QString> visibleColumns;
    bool tableCheckValue = false;
    bool priceNeeded = false;
    bool canBackdate = false;
    bool canViewCost = true;
    bool multiStorage = false;
    bool mainStorageNegative = false;
    double mainStorageQuantity = 0;
    bool inDesktopShell = false;
    QHash<QString, double> refundPricePins;
    QHash<QString, RefundCostPin> refundCostPins;
    // The active cost of the selected product (its catalogue id, basis and unit cost), set by the item
    // entry; none until then.
    struct ActiveCost {
        QString productId;
        QString basis;
        double unitCost = 0;
    };
    std::optional<ActiveCost> activeCost;

    // Cost basis and the quotes of the selected product.
    QString costBasis = QStringLiteral("fifo");
    std::optional<double> fifoQuote;
    std::optional<double> averageQuote;
    QString quoteProductId;
    QHash<QString, QString> lastPurchaseFallbacks;
    bool lineFiguresFlag = false;
    bool priceFromAmountFlag = false;

    // The item search's data.
    QStringList localNames;
    std::optional<QStringList> searchNames;
    QHash<QString, QString> stockTexts;
    QHash<QString, QString> searchTexts;

    // What the state reads outside itself; tests replace them.
    struct Sources {
        std::function<QCoro::Task<std::optional<double>>(QString orgProductId)> fifoQuote;
        std::function<QCoro::Task<std::optional<double>>(QString orgId, QString productId, double onHand)> averageQuote;
        std::function<QCoro::Task<std::optional<double>>(QString orgId, QString productId)> lastKnownCost;
        std::function<QCoro::Task<std::optional<OrganizationProductModel>>(QString productId, QString orgId)> productById;
        std::function<QCoro::Task<std::optional<OrganizationProductModel>>(QString orgId, QString productId)> posCatalogProduct;
        std::function<QCoro::Task<std::optional<double>>(QString orgId, QString orgProductId)> mainStorageQuantity;
        std::function<QCoro::Task<Result<PosScanResolution>>(QString orgId, QString code)> resolveScan;
        std::function<QCoro::Task<std::optional<QDateTime>>(QString orgId, QString productId, QString code)> scanExpiry;
        int restoreDelayMs = 300;
    };
    static Sources &sources();
    static void resetSources();

    // --- Opening (steps that need no widget) ---
    // Reads the gates, the tab count and the draft (unless return rows are given), and puts a resale
    // into the first empty tab.
    void open();
    // The draft is always saved on close, under the pharmacy the screen opened for.
    void close();

    // --- Operations ---
    // The pharmacy of the current role, or empty.
    static QString _orgId();
    // The pharmacy the screen opened for: drafts are read and written only under it.
    const QString &openedOrgId() const { return openedOrgId_; }
    bool _isRefund() const { return args_.screenType == PurchasingItemsScreenType::refund; }
    bool _autoOpensItemSearch() const { return args_.returnSourceRows.isEmpty() && args_.resaleSourceRows.isEmpty(); }
    static std::optional<QString> _currentUserId();
    // The employee id to stamp on a sale or return.
    static QCoro::Task<std::optional<QString>> _resolveEmployeeId();
    void _readRoleGates();
    void _loadDraft();
    void _loadTabData(int index);
    void _saveCurrentTabData();
    void _saveDraft();
    void _clearCurrentTab();
    void _clearRefundPins();
    int _firstEmptyTabIndex() const;
    int _visibleTabCount(bool desktop) const;
    QList<bool> tabsWithData() const;
    bool anyTabHasData() const;
    bool currentTabHasData() const;
    int tabsWithDataCount() const;
    QCoro::Task<void> _loadMultiStorageFlag();

    // Tabs: switching, adding (false when twenty already show), copy destinations, copying and clearing.
    void _onTabChanged(int index);
    bool _onAddTab(bool desktop);
    QList<int> copyDestinations(bool desktop) const;
    void _copyCurrentTabTo(int index);
    void clearAllTabs();

    // Invoice date.
    std::optional<QDateTime> _currentTabInvoiceDate() const;
    bool _isCurrentTabBackdated() const;
    // Stores the chosen day in the current tab ("" for today) and saves the draft.
    void setInvoiceDay(const QDate &day);
    static QString _fmtInvoiceDay(const QDate &day);
    // "Invoice Date: 2026-03-04" in the active language, the day kept in its left-to-right order
    // inside an Arabic line (every place that shows the invoice day says it so).
    static QString invoiceDayLabel(const QDate &day);

    // Cart rows.
    double _stripsPerBox() const;
    double _pillsPerBox() const;
    std::pair<QString, QString> _lineCostForRow() const;
    CartRow _buildInvoiceRow() const;

    // --- Item entry ---
    static OrganizationProductsController *catalogue();
    QCoro::Task<void> _onItemSelected(QString name, bool autoAddIfEnabled = false, bool requestQtyFocus = true);
    void _fillFieldsFromProduct(const OrganizationProductModel &product, bool requestQtyFocus = true,
                                std::optional<QDateTime> scannedExpiry = std::nullopt);
    QString _currentStockForItem(const QString &organizationProductId, const QString &productName) const;
    static QString _fmtStockQty(std::optional<double> quantity);
    QCoro::Task<void> _restoreSelectedProductWithRetry(int attempt = 0);
    std::optional<QString> _packagingSubtitle(double count, const QString &fallback, const QString &unitWord) const;
    void _clearInputFields();
    void _calculateUnitPriceFromTotal(const QString &text);
    void _calculateTotals();
    // Expiry flags of a date against now: expired before today's midnight, near within 30 days.
    static std::pair<bool, bool> expiryFlags(const std::optional<QDateTime> &expiry, const QDateTime &now);
    static QString _fmtExpiry(const std::optional<QDateTime> &expiry);
    static bool autoAddOnScan();

    // The item search's data from the catalogue's lists (a memo by list identity and selected name).
    void _refreshDropdownData(const std::shared_ptr<const QList<OrganizationProductModel>> &all,
                              const std::optional<QList<OrganizationProductModel>> *searchResults,
                              const QHash<QString, QString> &ingredientMatches, const QString &selectedName);
    // The pharmacy list's part of the item search's data, kept across list changes: the products'
    // sort keys in order, the names each once, and the stock texts.
    struct DropdownOrder {
        struct Key {
            int tier;
            QString lower;
            int index;
        };
        std::vector<Key> keys;
        std::vector<Key> spare; // the next order is merged here
        QList<QString> names;                    // per list position
        QList<std::optional<double>> quantities; // per list position
        std::vector<bool> repeated;              // a name more than one product has
        std::vector<bool> firstOfName;           // the first product of its name in list order
        QStringList baseNames;
        QHash<QString, QString> allStock;
        bool set = false;
    };
    void _updateDropdownOrder(const QList<OrganizationProductModel> &products);
    bool _spliceDropdownOrder(const QList<OrganizationProductModel> &products);
    void _buildDropdownOrder(const QList<OrganizationProductModel> &products);
    void _orderDropdownNames();

    // --- Cost ---
    QCoro::Task<void> _loadAvgCostForProduct(OrganizationProductModel product);
    // The cost load a fill starts, remembered as the pending one; the auto-add waits for it.
    QCoro::Task<void> _runPendingCostLoad(OrganizationProductModel product);
    // Completes when the pending cost load (if any) has ended, or the screen closed.
    QCoro::Task<void> _waitForPendingCostLoad();
    bool costLoadPending() const { return pendingCostLoad_ != 0; }
    // While a hold is open, the sections asked to be rendered are gathered, and a draft save asked
    // for is kept, until the last hold is released: then they are rendered, and the draft saved,
    // once. The screen asks _heldRefresh before it renders; true when the sections were gathered.
    void _holdRefresh() { ++refreshHolds_; }
    void _releaseRefresh();
    bool _heldRefresh(quint32 sections);
    QCoro::Task<void> _applyActiveCostToFields(OrganizationProductModel product);
    void _syncLastPurchaseDisplay();
    QCoro::Task<void> _refreshMainNegativeFlag(QString organizationProductId);
    void _toggleCostBasis();
    bool _stillSelected(const QString &productId) const;
    bool isClosed() const { return closed_; }

    // --- Cart lines ---
    // quantitySaidSo: the cashier was asked about the line's quantity, far from the usual one, and said
    // it stands; the line it makes is marked so.
    QCoro::Task<void> _addItemToInvoice(bool quantitySaidSo = false);
    // Marks the line's present quantity as one its cashier said stands (kQuantitySaidSo); the draft is the caller's.
    void _markQuantitySaidSo(int index);
    // Whether the line's present quantity is one its cashier said stands.
    static bool quantitySaidSo(const CartRow &row);
    QCoro::Task<void> _editItemInInvoice(int index, std::optional<OrganizationProductModel> product = std::nullopt);
    void _inlineEditInvoiceItem(int index, std::optional<QString> price, std::optional<QString> boxQty,
                                std::optional<QString> stripQty, std::optional<QString> pillQty, bool allowZeroPrice = false);
    void _deleteItemFromInvoice(int index);
    void _showInsufficientStockWarning(double requested, double available);
    void _showOutOfStockSnackbar(double onHand);
    void _showReorderSnackbar();
    static QString stripsNotDefinedText();
    static QString pillsNotDefinedText();
    // Integer text when whole, two decimals otherwise.
    static QString quantityCellText(double value);

    // --- Scanning ---
    QCoro::Task<void> _handleScannedCode(QString code);
    static int _scanEligibilityRank(const OrganizationProductModel &product);
    QCoro::Task<void> _autoAddScannedProduct(OrganizationProductModel product);
    QCoro::Task<void> _autoAddScannedProductInner(OrganizationProductModel product);
    int scanSequence = 0;
    bool autoAddGuard = false;
    // The view's hooks: the tie prompt between two products and the first-sync question.
    std::function<QCoro::Task<std::optional<OrganizationProductModel>>(OrganizationProductModel, OrganizationProductModel)>
        tiePrompt;
    std::function<bool()> firstSyncPending;

    // --- Totals ---
    double _invoiceItemsTotal() const;
    PosInvoiceTotals currentTotals() const;
    QList<Quantities> totalsList();
    void _onDiscountPercentChanged();
    void _onDiscountAmountChanged();
    void _mirrorDiscountPercent(double subtotal);
    // Writes a mirrored discount text; the view puts it into its field under the guard.
    void _setDiscountText(QString PosEntryTexts::*field, const QString &text);
    void _scheduleDiscountMirror(double subtotal, double discount);

    // --- Checkout hand-off ---
    // What the checkout dialog is opened with.
    struct CheckoutArgs {
        double total = 0;
        double subtotal = 0;
        double discount = 0;
        double tax = 0;
        double taxPercentage = 0;
        QList<PosInvoiceItem> items;
        QString organizationId;
        std::optional<QString> employeeId;
        bool refund = false;
        std::optional<QVariantMap> sourceInvoice;
        std::optional<QDateTime> invoiceDate;
        int tabIndex = 0;
    };
    // The checks of a save, every row linked to the pharmacy's product row (one after another) and
    // the employee: the checkout's arguments, or none after a refusal (its snack bar requested) or
    // when the state closed meanwhile.
    QCoro::Task<std::optional<CheckoutArgs>> _prepareCheckout();
    // One cart row as a line of the sale, under the linked product row id.
    static PosInvoiceItem _invoiceItemFor(const CartRow &row, const QString &organizationProductId);
    // After a written sale or return: the tab the checkout came from is emptied and the drafts saved.
    void _onCheckoutSaved(int tabIndex);
    // The same when the screen is gone: the stored draft's tab is emptied.
    static void _clearStoredTab(bool refund, const QString &organizationId, int tabIndex);
    // Stores, before the write, the order id a tab's sale or return is being written under (in this
    // state when it is still open, else in the stored draft), and completes once the settings file
    // holds it (written off the UI thread).
    static QCoro::Task<void> _markTabWriting(QPointer<PointOfSalesScreenState> state, bool refund, QString organizationId,
                                             int tabIndex, QString orderId);
    // Tabs read back with an order id under way: emptied when that order was written, else kept
    // without the id.
    QCoro::Task<void> _settleInterruptedSaves();

    // --- Prefill from an invoice ---
    // Takes the return or resale source once: the pins, the rows and the discount and tax texts.
    // True when there was a source to take (the view then applies it after the first frame).
    bool _takePrefill();
    // Puts the taken rows into the current tab (after the first frame).
    void _applyPrefill();
    static std::optional<QString> _formatInitialNumber(const QVariant &value);
    // (basis, unit cost) of a returned line, both empty without a usable cost.
    static std::pair<QString, std::optional<double>> _sourceLineCost(const QVariantMap &row);
    CartRow _cartRowFromSource(const QVariantMap &row) const;
    QCoro::Task<void> _quotePrefilledLineCosts(int tabIndex);
    bool prefillDone = false;
    struct PendingPrefill {
        QList<CartRow> rows;
        std::optional<QString> discount;
        std::optional<QString> tax;
    };
    std::optional<PendingPrefill> pendingPrefill;

    // Tests and later parts replace the storage question.
    static std::function<QCoro::Task<bool>(QString)> &multiStorageForTests();

signals:
    void refresh(quint32 sections);
    // The item entry asks the view to focus the Number of Boxes field after the next frame.
    void boxFocusRequested();
    // The open item search list closes.
    void itemSearchCloseRequested();
    // Stock warnings of a chosen product: "out_of_stock" with the rounded on-hand, or "reorder".
    void stockWarning(const QString &kind, double quantity);
    // A discount field was rewritten by the mirroring.
    void discountTextWritten();
    // A snack bar for the view to show: kind "danger" or "warning".
    void snackRequested(const QString &kind, const QString &title, const std::optional<QString> &message);
    // A code is being looked up (the view shows its busy layer).
    void scanBusyChanged(bool busy);
    // A scanned code found nothing: the item search opens.
    void itemSearchOpenRequested();
    // The Public unit price field takes the focus.
    void unitPriceFocusRequested();
    // The item entry fields give up the keyboard focus (a line is being added).
    void entryFocusReleaseRequested();
    // A line was loaded for editing: the screen scrolls to its top.
    void scrollToTopRequested();
    // The auto-add of a scanned or chosen product (the cart part adds the line).
    void autoAddRequested(const OrganizationProductModel &product);
    // A cost load started by a fill has ended (or the screen closed).
    void costLoadFinished();

private:
    static bool _sessionClosing();
    Args args_;
    QString openedOrgId_;
    // What the dropdown data were last made from. The lists themselves are held, not their addresses:
    // a list freed and another made at the same address would otherwise pass for the one already shown.
    struct Memo {
        std::shared_ptr<const QList<OrganizationProductModel>> all;
        QList<OrganizationProductModel> search;
        bool searchActive = false;
        QString selected;
        bool set = false;
    } memo_;
    DropdownOrder dropdownOrder_;
    bool mirrorScheduled_ = false;
    bool closed_ = false;
    int costLoadSerial_ = 0;
    int pendingCostLoad_ = 0; // the serial of the pending cost load, 0 when none
    int refreshHolds_ = 0;
    quint32 heldSections_ = 0;
    bool draftHeld_ = false;
};
