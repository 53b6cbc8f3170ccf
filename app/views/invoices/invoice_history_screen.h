#pragma once

#include "core/utils/invoice_employee_filter.h"
#include "core/utils/customer_debt_aging.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class InfinitePaginatedListController;
class InfinitePaginatedListView;
class InvoiceHistoryController;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

// The net of each calendar day over invoice rows: sales add, returns subtract; cancelled rows,
// rows with a parent order and rows without a readable date count nowhere.
QHash<QDate, double> invoiceDayTotals(const QList<QVariantMap> &rows);

// The pharmacy's sales and returns, newest first, under one header per day with its net; a card
// per invoice with its state, and the details, resell and return actions. The rows, the search and
// the filters are kept by the history controller, which reads them from the database 30 at a time.
class InvoiceHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceHistoryScreen(QStringList initialMethods = {}, QWidget *parent = nullptr);
    ~InvoiceHistoryScreen() override;

    static inline const QString kRoute = QStringLiteral("/invoice_history_screen");
    static constexpr int kPageSize = 30; // InvoiceHistoryController::kPageSize

    const QStringList &selectedMethods() const;
    int _activeFilterCount() const;
    InvoiceHistoryController *controller() const;
    InfinitePaginatedListView *list() const { return list_; }

    // One invoice's card (its frame, pills, chips and buttons); a tap opens the details.
    QWidget *_buildOrderCard(const QVariantMap &row);
    static QString _shortId(const QString &id);
    static QString _formatDate(const std::optional<QString> &text);
    static std::optional<QDateTime> _orderDate(const QVariantMap &row);

    // The actions on one invoice.
    QCoro::Task<void> _showInvoiceDetails(QVariantMap row);
    // The customer's debt ageing for the printed invoice; none for the walk-in customer or on failure.
    static QCoro::Task<std::optional<CustomerDebtAging>> _customerDebtAgingFor(QVariantMap row);
    QCoro::Task<void> _handleInvoiceExport(QVariantMap row, QList<QVariantMap> lines, QString kind);
    QCoro::Task<void> _openReorderScreen(QString orderId);
    QCoro::Task<void> _openRefundScreen(QString orderId, bool hasReturn);
    QCoro::Task<void> _openFilters();

protected:
    void changeEvent(QEvent *event) override;

private:
    void _onControllerChanged();
    void _updateFilterButton();
    void retranslate();
    QWidget *_buildOrdersList();
    QWidget *_buildItem(const QVariant &item, int index);
    void _onCardTap(const QVariantMap &row);
    void _warmUpCards();
    static void _warmUpStep(std::shared_ptr<QList<std::pair<QFont, QString>>> pending);

    QStringList initialMethods_;
    QPointer<InvoiceHistoryController> controller_;
    InfinitePaginatedListController *pages_ = nullptr;
    QLineEdit *search_ = nullptr;
    QLabel *note_ = nullptr;
    QToolButton *filterButton_ = nullptr;
    QLabel *filterBadge_ = nullptr;
    QStackedLayout *body_ = nullptr;
    QWidget *loadingView_ = nullptr;
    QWidget *emptyView_ = nullptr;
    InfinitePaginatedListView *list_ = nullptr;
    int seenResets_ = -1;
};
