#pragma once

#include "core/widgets/history_list_area.h"

#include "models/purchasing_items/purchase_draft.h"
#include "models/purchasing_items/purchasing_order_request_model.h"
#include "core/utils/customer_debt_aging.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>

#include <functional>
#include <optional>

class FilterPillChip;
class InfinitePaginatedListController;
class InfinitePaginatedListView;
class PurchaseOrderRequestsWatch;
class PurchasingItemsService;
class QLineEdit;
class QTimer;
class QVBoxLayout;

// The filter pass of the purchase history, in memory over the delivered list.
class PurchaseHistoryFilter {
public:
    PurchaseHistoryFilter() = delete;
    // Every return and every invoice a return points to.
    static QSet<QString> hiddenIds(const QList<PurchasingOrderRequestModel> &orders);
    // The number of returns per invoice they point to, over the whole list.
    static QHash<QString, int> returnCounts(const QList<PurchasingOrderRequestModel> &orders);
    // What the query is matched against, per record: the lower-cased invoice number and supplier name
    // and the total with two decimals; made once per delivered list.
    struct SearchKeys {
        QStringList numbers, suppliers, totals;
    };
    static SearchKeys searchKeys(const QList<PurchasingOrderRequestModel> &orders);
    // The records that pass, in feed order: not hidden, and matching the query (trimmed, lower case)
    // by invoice number, supplier name, the total with two decimals, or the item search's ids. The
    // keys are those of the same list (made here when not given).
    static QList<PurchasingOrderRequestModel> apply(const QList<PurchasingOrderRequestModel> &orders,
                                                    const QString &query, const QSet<QString> &hidden,
                                                    const QString &itemMatchTerm, const QSet<QString> &itemMatchIds,
                                                    const SearchKeys *keys = nullptr);
};

// The pharmacy's purchase invoices and returns, newest first, live: searched by number, supplier,
// amount or item name, optionally without returned invoices; each card opens the details or derives
// a re-order, a return or a sale from the invoice.
class PurchasingInvoicementHistoryScreen : public QWidget {
    Q_OBJECT
public:
    // Opens a workspace with the prepared tab; completes when that page closes.
    using DraftAction = std::function<QCoro::Task<void>(PurchaseDraftSlot slot)>;
    struct Args {
        DraftAction onOpenReturnDraft;
        DraftAction onOpenReorderDraft;
        int itemSearchDelayMs = 250;
    };
    static constexpr int kPageSize = 30;
    // A card takes a millisecond or two to make: a page's cards come ten a turn of the event loop.
    static constexpr int kCardsPerTurn = 10;

    explicit PurchasingInvoicementHistoryScreen(Args args, QWidget *parent = nullptr);
    ~PurchasingInvoicementHistoryScreen() override;

    // The state the Parts name.
    QLineEdit *_searchController = nullptr;
    InfinitePaginatedListController *_pagedListController = nullptr;
    QList<PurchasingOrderRequestModel> _visibleOrders;
    bool _hideReturned = false;
    QSet<QString> _itemMatchIds;
    QString _itemMatchTerm;
    QTimer *_itemSearchTimer = nullptr;
    int _itemSearchGeneration = 0;
    bool _detailsBusy = false;

    // Operations.
    void _onSearchChanged();
    void _scheduleItemSearch();
    QCoro::Task<void> _runItemSearch(QString term);
    QList<PurchasingOrderRequestModel> _fetchPage(int offset, int limit) const;
    QWidget *_buildOrderCard(const PurchasingOrderRequestModel &order, int returnCount);
    static QString _formatDate(const std::optional<QDateTime> &value);
    static QWidget *_infoChip(const QString &icon, const QString &text, QWidget *parent = nullptr);
    void toggleHideReturned();

    QCoro::Task<void> _showInvoiceDetails(PurchasingOrderRequestModel order);
    QCoro::Task<void> _presentInvoiceDetailSheet(PurchasingOrderRequestModel order, QList<QVariantMap> lines);
    QCoro::Task<void> _printInvoicePdf(PurchasingOrderRequestModel order, QList<QVariantMap> lines);
    QCoro::Task<std::optional<CustomerDebtAging>> _supplierDebtAgingFor(PurchasingOrderRequestModel order);
    QCoro::Task<void> _convertToPos(PurchasingOrderRequestModel order);
    QCoro::Task<void> _openReorderScreen(PurchasingOrderRequestModel order);
    QCoro::Task<void> _openReturnScreen(PurchasingOrderRequestModel order);

    // What tests and the benchmark look at.
    bool delivered() const { return delivered_; }
    const QList<PurchasingOrderRequestModel> &deliveredOrders() const { return orders_; }
    const QHash<QString, int> &returnCounts() const { return returnCounts_; }
    InfinitePaginatedListView *list() const { return area_ ? area_->list() : nullptr; }
    // Where the last PDF was written (empty before the first).
    const QString &lastPdfPath() const { return lastPdfPath_; }
    // Takes a delivered list as the feed gives it (tests feed it directly).
    void _onDelivered(const QList<PurchasingOrderRequestModel> &orders);

private:
    // The records the loaded cards show, with their return counts, as they stood before a new list.
    struct ShownCards {
        QList<PurchasingOrderRequestModel> orders;
        QList<int> returnCounts;
    };
    ShownCards _shownCards() const;
    // With `before`: the cards loaded stay when the new list starts with the same records and counts
    // (the whole feed over its newest page), instead of being made again.
    void _rebuild(const ShownCards *before = nullptr);
    bool _keepsCards(const ShownCards &before) const;
    void _resetPagesAfterFrame();
    // The newest page read apart, shown until the whole feed has come.
    QCoro::Task<void> _showNewestPage();
    // Shows the records (the whole feed, or its newest page), with their search keys and return counts.
    void _show(const QList<PurchasingOrderRequestModel> &orders);
    QCoro::Task<void> _openDerivedDraft(PurchasingOrderRequestModel order, bool isReturn);

    Args args_;
    PurchasingItemsService *service_ = nullptr;
    QString organizationId_;
    QPointer<PurchaseOrderRequestsWatch> feed_;
    bool delivered_ = false;
    // What is shown is the newest page alone (the feed has not come yet).
    bool newestOnly_ = false;
    QList<PurchasingOrderRequestModel> orders_;
    QSet<QString> hidden_;
    PurchaseHistoryFilter::SearchKeys keys_;
    QHash<QString, int> returnCounts_;
    bool resetQueued_ = false;
    QString lastPdfPath_;

    FilterPillChip *hidePill_ = nullptr;
    std::unique_ptr<HistoryListArea> area_;
};

// A loading indicator over the window that neither a click outside nor Escape closes.
class _BlockingLoader {
public:
    explicit _BlockingLoader(QWidget *context);
    ~_BlockingLoader();
    void close();
    bool isOpen() const { return !card_.isNull(); }

private:
    QPointer<QWidget> card_;
};
