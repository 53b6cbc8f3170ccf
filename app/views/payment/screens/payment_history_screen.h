#pragma once

#include "core/widgets/history_list_area.h"

#include "core/error/result.h"
#include "models/payment/payment.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <memory>

#include <functional>
#include <optional>
#include <vector>

class CustomOneSelectDropdown;
class DailyDateHeader;
class InfinitePaginatedListController;
class InfinitePaginatedListView;
class PaymentController;
class QToolButton;
class QVBoxLayout;

// Party filter of the payment history: "all", "customer", "supplier", "sale_invoice", "no_sale_invoice".
bool paymentMatchesPartyFilter(const Payment &payment, const QString &filter);
// Net amount per calendar day of created_at (refunds negative), unrounded.
QHash<QDate, double> paymentDayTotals(const QList<Payment> &payments);
// The positions in payments of the history's list, in its order (the rules of filterPaymentHistory).
std::vector<qsizetype> filterPaymentHistoryPositions(const QList<Payment> &payments,
                                                     const std::function<bool(const Payment &)> &isGuestPos,
                                                     const QString &display, const QString &party, const QString &sort);
// The history's list: guest point-of-sale payments dropped (isGuestPos), then the display and party
// filters, sorted by created_at ("newest" first, else oldest first).
QList<Payment> filterPaymentHistory(const QList<Payment> &payments, const std::function<bool(const Payment &)> &isGuestPos,
                                    const QString &display, const QString &party, const QString &sort);

// The pharmacy's payments and refunds as cards in pages of 30, with a header and the net total above
// each day, filtered by party, display type and order.
class PaymentHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentHistoryScreen(QWidget *parent = nullptr);

    static constexpr int kPageSize = 30;

    QString partyFilter() const { return partyFilter_; }
    QString displayFilter() const { return displayFilter_; }
    QString sortOrder() const { return sort_; }
    void setPartyFilter(const QString &value);
    void setDisplayFilter(const QString &value);
    void setSortOrder(const QString &value);

    QList<Payment> _filteredPayments() const;
    // The last filtered list, from which the pages are cut.
    qsizetype lastFilteredCount() const { return qsizetype(lastOrder_.size()); }
    const Payment &lastFilteredAt(qsizetype i) const { return lastSource_[lastOrder_[size_t(i)]]; }
    const QHash<QDate, double> &dayTotals() const { return dayTotals_; }
    // True while the list holds only the controller's newest payments: the day totals show "…", and
    // a page they cannot fill waits for the whole list.
    bool totalsPending() const { return totalsPending_; }
    InfinitePaginatedListView *list() const { return area_ ? area_->list() : nullptr; }
    QToolButton *bankBalancesButton() const { return bankButton_; }
    // Opens the refund screen of a payment (the card's "Create a payoff").
    void openRefund(const QString &paymentId);

protected:
    void showEvent(QShowEvent *) override;

private:
    void _buildListArea();
    // Shows the loading mark, the empty state or the list for the list last filtered; a list whose
    // cards made so far still stand at their places (cardsStand) is kept, its day totals set anew.
    void _showListArea(bool countChanged, bool cardsStand);
    void _onFillChanged();
    void _onNamesChanged();
    // Copies of the payments of the cards made so far, in their order.
    QList<Payment> _builtPayments() const;
    bool _cardsStand(const QList<Payment> &built) const;
    // Rows that may be shown: the sort's first rows while only the newest payments are in.
    qsizetype _rowsReady() const;
    QCoro::Task<Result<QVariantList>> _page(int offset, int limit);
    void _setDayTotal(DailyDateHeader *header) const;
    void _resetPages();
    QWidget *_card(const Payment &payment, int index);
    QWidget *_buildDetailRow(const QString &label, const QString &value, const QString &icon, const QString &name = {});
    void _buildBankTransferRows(QVBoxLayout *column, const Payment &payment);
    void _showPaymentDetailsSheet(const Payment &payment);

    PaymentController *controller_ = nullptr;
    QString partyFilter_ = QStringLiteral("all");
    QString displayFilter_ = QStringLiteral("all");
    QString sort_ = QStringLiteral("newest");
    QList<Payment> lastSource_;          // the controller's list the positions point into
    std::vector<qsizetype> lastOrder_;
    QHash<QDate, double> dayTotals_;
    bool totalsPending_ = false;
    // The party names the cards were made with.
    QMap<QString, QString> shownCustomerNames_;
    QMap<QString, QString> shownSupplierNames_;
    bool loadStarted_ = false;
    bool resetQueued_ = false;

    InfinitePaginatedListController *pages_ = nullptr;
    std::unique_ptr<HistoryListArea> area_;
    QToolButton *bankButton_ = nullptr;
};
