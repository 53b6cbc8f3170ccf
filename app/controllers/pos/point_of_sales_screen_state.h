#pragma once

#include "core/widgets/shared_enums.h"
#include "models/pos/invoice_tab_data.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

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

    // Cart rows.
    double _stripsPerBox() const;
    double _pillsPerBox() const;
    std::pair<QString, QString> _lineCostForRow() const;
    CartRow _buildInvoiceRow() const;

    // Tests and later parts replace the storage question.
    static std::function<QCoro::Task<bool>(QString)> &multiStorageForTests();

signals:
    void refresh(quint32 sections);

private:
    static bool _sessionClosing();
    Args args_;
    QString openedOrgId_;
    bool closed_ = false;
};
