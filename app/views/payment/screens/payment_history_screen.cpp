/*
 * Builds the payment history list: filter dropdowns, one card per payment and a sum above each
 * day. The free functions pick and order payments as positions in the loaded list, and the screen
 * keeps the result in lastSource_, lastOrder_ and dayTotals_, which cards and headers read by row
 * number. Controller signals and filter setters lead to _buildListArea, which refills that state,
 * and then to _showListArea, which keeps the cards or queues a page reset. Pages carry row numbers
 * rather than payments, so the state must be refreshed before pages are fetched again. Loading has
 * two stages, the newest payments and then the whole list, and totalsPending_ marks the time
 * between them.
 */
#include "views/payment/screens/payment_history_screen.h"

#include "views/payment/widgets/payment_view_helpers.h"
#include "views/shell/desktop_layout.h"
#include "bindings/registry.h"
#include "controllers/payment/payment_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/period_date_field.h"
#include "views/payment/screens/refund_screen.h"
#include "views/payment/widgets/bank_balances_dialog.h"
#include "views/payment/widgets/in_memory_pages.h"
#include "views/payment/widgets/payment_details_sheet.h"

#include <QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// An empty string counts as missing, so an empty id neither matches a party filter nor produces a
// row on a card.
bool present(const std::optional<QString> &v)
{
    return v && !v->isEmpty();
}

// A missing discount counts as zero: an amount of 100 with a discount of 10 gives 90, and without
// one gives 100.
double netOf(const Payment &p)
{
    return p.amount - p.discount.value_or(0.0);
}

// A payment's net amount on its calendar day; a refund counts negative. No rounding.
void addToDayTotal(QHash<QDate, double> &totals, const Payment &p)
{
    const double net = netOf(p);
    // operator[] starts a new day at 0.0, so the first payment needs no special case. A payment of
    // 100 with a discount of 10 and a refund of 30 on the same day leave 60.
    totals[p.createdAt.date()] += paymentIsRefund(p) ? -net : net;
}

// Local wall-clock milliseconds: ordering by them needs no time-zone lookups.
qint64 localKey(const QDateTime &at)
{
    // Days become milliseconds before the time of day is added, which needs 64 bits: one second
    // past midnight on Julian day 2460000 gives 212544000001000.
    return qint64(at.date().toJulianDay()) * 86400000 + at.time().msecsSinceStartOfDay();
}

// The background and border are complete style sheet values, so a caller can pass a translucent
// colour or "none". The text colour goes through name(), which drops its alpha.
QLabel *chip(const QString &text, const QColor &fg, const QString &background, const QString &border, QWidget *parent,
             const QString &name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border:%3;border-radius:10px;padding:2px 8px;"
                                    "font-size:11px;font-weight:bold;}")
                         .arg(fg.name(), background, border));
    return l;
}

// The value is the fixed key that the filters store and compare; the label is the translated text.
// The dropdown hands back a label, so valueOf has to turn it into the key again.
struct Choice {
    QString value;
    QString label;
};

// The first entry is what labelOf and valueOf fall back to, so "all" must stay first. Labels
// within one list must differ in every language, because a picked label is the only way back to
// its value.
QList<Choice> partyChoices()
{
    return {{QStringLiteral("all"), tx(u"الكل", u"all", u"tümü")},
            {QStringLiteral("customer"), tx(u"دفعات الزبائن", u"Customer payments", u"Müşteri ödemeleri")},
            {QStringLiteral("supplier"), tx(u"دفعات الموردين", u"Supplier payments", u"Tedarikçi ödemeleri")},
            {QStringLiteral("sale_invoice"), tx(u"مرتبطة بفاتورة بيع", u"With a sale invoice", u"Satış faturası olan")},
            {QStringLiteral("no_sale_invoice"), tx(u"بدون فاتورة بيع", u"Without a sale invoice", u"Satış faturası olmayan")}};
}

QList<Choice> displayChoices()
{
    return {{QStringLiteral("all"), tx(u"الكل", u"all", u"tümü")},
            {QStringLiteral("payments"), tx(u"الدفعات فقط", u"Payments only", u"Yalnızca ödemeler")},
            {QStringLiteral("refunds"), tx(u"المردودات فقط", u"Returns only", u"Yalnızca iade")}};
}

QList<Choice> sortChoices()
{
    return {{QStringLiteral("newest"), tx(u"الأحدث أولاً", u"Newest first", u"Önce en yeni")},
            {QStringLiteral("oldest"), tx(u"الأقدم أولاً", u"Oldest first", u"Önce en eski")}};
}

QStringList labelsOf(const QList<Choice> &choices)
{
    QStringList out;
    for (const Choice &c : choices)
        out << c.label;
    return out;
}

// An unknown value shows the first choice. The list must not be empty, since first() needs an
// element.
QString labelOf(const QList<Choice> &choices, const QString &value)
{
    for (const Choice &c : choices)
        if (c.value == value)
            return c.label;
    return choices.first().label;
}

// Labels are compared as shown, so the choices must be the same list, in the same language, that
// filled the dropdown.
QString valueOf(const QList<Choice> &choices, const QString &label)
{
    for (const Choice &c : choices)
        if (c.label == label)
            return c.value;
    return choices.first().value;
}

// fromRgba reads 0xAARRGGBB, so the leading FF makes both colours opaque; the cheque badge derives
// its pale background from them with a separate alpha.
const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kOrange = QColor::fromRgba(0xFFFF5C00);

} // namespace

// Any filter value not named here, "all" included, lets the payment through. The tests are
// independent: a payment with both a customer and an order matches "customer" and "sale_invoice"
// alike.
bool paymentMatchesPartyFilter(const Payment &payment, const QString &filter)
{
    if (filter == QLatin1String("customer"))
        return present(payment.customerId);
    if (filter == QLatin1String("supplier"))
        return present(payment.supplierId);
    if (filter == QLatin1String("sale_invoice"))
        return present(payment.orderId);
    if (filter == QLatin1String("no_sale_invoice"))
        return !present(payment.orderId);
    return true;
}

// Sums everything it is given, so a caller who wants the totals of a filtered list must filter
// first.
QHash<QDate, double> paymentDayTotals(const QList<Payment> &payments)
{
    QHash<QDate, double> totals;
    for (const Payment &p : payments)
        addToDayTotal(totals, p);
    return totals;
}

// Returns positions in payments, not copies, so they are valid only for that same list. An empty
// isGuestPos skips the guest test, an unknown display value keeps payments and refunds, and any
// sort other than "newest" means oldest first.
std::vector<qsizetype> filterPaymentHistoryPositions(const QList<Payment> &payments,
                                                     const std::function<bool(const Payment &)> &isGuestPos,
                                                     const QString &display, const QString &party, const QString &sort)
{
    // The time key is worked out once per kept payment, so the sort compares plain integers
    // instead of reading dates at each comparison.
    std::vector<std::pair<qint64, qsizetype>> kept;
    kept.reserve(size_t(payments.size()));
    const bool onlyPayments = display == QLatin1String("payments");
    const bool onlyRefunds = display == QLatin1String("refunds");
    const bool anyParty = party == QLatin1String("all");
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const Payment &p = payments[i];
        if (isGuestPos && isGuestPos(p))
            continue;
        const bool refund = paymentIsRefund(p);
        if ((onlyPayments && refund) || (onlyRefunds && !refund))
            continue;
        if (!anyParty && !paymentMatchesPartyFilter(p, party))
            continue;
        kept.emplace_back(localKey(p.createdAt), i);
    }
    const bool newest = sort == QLatin1String("newest");
    // Stable sorting keeps payments of the same millisecond in their source order in both
    // directions: A and B, both at 10:00, come out as A, B either way. _cardsStand compares rows
    // by index, so ties must not move between two runs.
    std::stable_sort(kept.begin(), kept.end(), [newest](const auto &a, const auto &b) {
        return newest ? a.first > b.first : a.first < b.first;
    });
    std::vector<qsizetype> out;
    out.reserve(kept.size());
    for (const auto &k : kept)
        out.push_back(k.second);
    return out;
}

QList<Payment> filterPaymentHistory(const QList<Payment> &payments, const std::function<bool(const Payment &)> &isGuestPos,
                                    const QString &display, const QString &party, const QString &sort)
{
    QList<Payment> out;
    for (qsizetype i : filterPaymentHistoryPositions(payments, isGuestPos, display, party, sort))
        out << payments[i];
    return out;
}

namespace {
// The day totals of the listed positions (paymentDayTotals without copying the records).
QHash<QDate, double> dayTotalsOf(const QList<Payment> &payments, const std::vector<qsizetype> &positions)
{
    QHash<QDate, double> totals;
    for (qsizetype i : positions)
        addToDayTotal(totals, payments[i]);
    return totals;
}
} // namespace

// The order matters: area_ must exist before the signals are connected and before the closing
// _buildListArea, because both paths use it.
PaymentHistoryScreen::PaymentHistoryScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaymentHistoryScreen"));
    // Without a registered controller the pointer is not set here, and the code using it tests for
    // null. The screen then has no rows, nothing pending, and shows the empty state.
    if (Registry::hasInstance() && Registry::instance().isRegistered<PaymentController>())
        controller_ = &Registry::instance().get<PaymentController>();
    pages_ = new InfinitePaginatedListController(this);

    // The page frame: on desktop the shell's header and a title row with the back arrow and the
    // actions; on narrower windows an app bar.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    QList<QWidget *> actions;
    if (SessionContext::current().roleType == QStringLiteral("manager")) {
        bankButton_ = new QToolButton;
        bankButton_->setObjectName(QStringLiteral("bankBalancesButton"));
        bankButton_->setText(QStringLiteral("🏦"));
        bankButton_->setToolTip(tx(u"أرصدة البنوك", u"Bank balances", u"Banka Bakiyeleri"));
        connect(bankButton_, &QToolButton::clicked, this, [this] { startDetached(showBankBalancesDialog(this, false), this); });
        actions << bankButton_;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DesktopLayout(new DesktopPageScaffold(tx(u"سجل الدفع", u"Payment history", u"Ödeme geçmişi"), body,
                                                               actions, std::nullopt, nullptr, true)));

    // The filter panel: party and display type side by side, the order under them.
    CustomOneSelectDropdown::Options o;
    // choices and store are copied into the dropdown's callback because it runs long after this
    // lambda has returned. o is captured by reference, which is enough since it is read only while
    // the dropdown is being built.
    auto filter = [this, &o](const QString &caption, const QList<Choice> &choices, const QString &value, const QString &name,
                             std::function<void(const QString &)> store) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(caption));
        auto *drop = new CustomOneSelectDropdown(
            [choices, store](const QString &label) { store(valueOf(choices, label)); }, labelsOf(choices),
            labelOf(choices, value), o);
        drop->setObjectName(name);
        box->addWidget(drop);
        return box;
    };
    auto *row = new QHBoxLayout;
    row->addLayout(filter(tx(u"النوع", u"Party type", u"Taraf türü"), partyChoices(), partyFilter_,
                          QStringLiteral("partyFilter"), [this](const QString &v) { setPartyFilter(v); }),
                   1);
    row->addLayout(filter(tx(u"نوع العرض", u"Display type", u"Ekran tipi"), displayChoices(), displayFilter_,
                          QStringLiteral("displayFilter"), [this](const QString &v) { setDisplayFilter(v); }),
                   1);
    column->addLayout(row);
    column->addLayout(filter(tx(u"الترتيب", u"Sorting", u"Sıralama"), sortChoices(), sort_, QStringLiteral("sortFilter"),
                             [this](const QString &v) { setSortOrder(v); }));

    auto *area = new QVBoxLayout;
    column->addLayout(area, 1);
    area_ = std::make_unique<HistoryListArea>(
        this, area,
        HistoryListArea::Names{QStringLiteral("paymentHistoryLoading"), QStringLiteral("paymentHistoryEmpty"), QStringLiteral("paymentHistoryList"),
                               [] { return tx(u"لا توجد سجلات", u"There are no records", u"Hiçbir kayıt yok"); }});
    if (controller_) {
        // These signals can change which rows are listed, so they recompute everything. isFilling
        // is connected separately because it affects only whether the totals are final.
        for (ObservableBase *obs : std::initializer_list<ObservableBase *>{&controller_->isLoading, &controller_->loadedPayments,
                                                                           &controller_->guestCustomerId})
            connect(obs, &ObservableBase::changed, this, [this] { _buildListArea(); });
        connect(&controller_->isFilling, &ObservableBase::changed, this, [this] { _onFillChanged(); });
        // Party names come after the list: the loaded cards are built again to show them.
        for (ObservableBase *obs : std::initializer_list<ObservableBase *>{&controller_->customerNames, &controller_->supplierNames})
            connect(obs, &ObservableBase::changed, this, [this] { _onNamesChanged(); });
        // The names known now are the starting point for _onNamesChanged, which compares later
        // names with them to decide whether cards must be rebuilt.
        shownCustomerNames_ = controller_->customerNames.get();
        shownSupplierNames_ = controller_->supplierNames.get();
    }
    // Signals report changes only, so data the controller already holds needs this one explicit
    // build.
    _buildListArea();
}

void PaymentHistoryScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events come again each time the screen is hidden and shown; the flag keeps it to one
    // load per screen.
    if (loadStarted_ || !controller_)
        return;
    loadStarted_ = true;
    startDetached(controller_->loadPayments(), controller_);
}

namespace {
// The returned function holds the raw controller pointer, so it must not outlive the controller;
// the callers here use it at once. Without a controller it is empty, which the filter reads as no
// guest test.
std::function<bool(const Payment &)> guestRule(const PaymentController *c)
{
    if (!c)
        return {};
    return [c](const Payment &p) { return c->isGuestPosInvoicePayment(p); };
}
} // namespace

// Filters the controller's current list afresh and copies the payments; it does not read
// lastOrder_, which may be older while a load is running.
QList<Payment> PaymentHistoryScreen::_filteredPayments() const
{
    if (!controller_)
        return {};
    return filterPaymentHistory(controller_->loadedPayments.get(), guestRule(controller_), displayFilter_, partyFilter_, sort_);
}



// The rows are rebuilt first, since the pages fetched by the reset index into them. The explicit
// reset is needed because _showListArea notices only a changed count: going from 5 customer
// payments to 5 supplier payments would otherwise leave the old cards. If both ask for a reset,
// resetQueued_ merges them.
void PaymentHistoryScreen::setPartyFilter(const QString &value)
{
    partyFilter_ = value;
    _buildListArea();
    _resetPages();
}

void PaymentHistoryScreen::setDisplayFilter(const QString &value)
{
    displayFilter_ = value;
    _buildListArea();
    _resetPages();
}

// A new order normally leaves the count as it was, so this reset is what brings the cards into the
// new order.
void PaymentHistoryScreen::setSortOrder(const QString &value)
{
    sort_ = value;
    _buildListArea();
    _resetPages();
}

void PaymentHistoryScreen::_resetPages()
{
    // After the current turn of the event loop, once, and only while the screen is shown.
    if (resetQueued_ || !list())
        return;
    resetQueued_ = true;
    // With the screen as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reset starts, so a change arriving during the reset can queue
        // another. The list is tested again because the area may have switched to another state
        // since the request.
        resetQueued_ = false;
        if (list())
            startDetached(pages_->reset(), this);
    });
}

// During loading the old rows and sums are kept, and only the area's state changes. Otherwise the
// rows behind the existing cards are copied before they are replaced, so that _cardsStand can
// compare old with new.
void PaymentHistoryScreen::_buildListArea()
{
    const bool loading = controller_ && controller_->isLoading.get();
    const qsizetype previous = lastFilteredCount();
    bool cardsStand = false;
    if (!loading) {
        const QList<Payment> built = _builtPayments();
        lastSource_ = controller_ ? controller_->loadedPayments.get() : QList<Payment>();
        // The order holds positions in lastSource_: {2, 0} means that row 0 shows lastSource_[2].
        // The two must be replaced together, and the day totals after them.
        lastOrder_ = filterPaymentHistoryPositions(lastSource_, guestRule(controller_), displayFilter_, partyFilter_, sort_);
        dayTotals_ = dayTotalsOf(lastSource_, lastOrder_);
        cardsStand = _cardsStand(built);
    }
    _showListArea(previous != lastFilteredCount(), cardsStand);
}

void PaymentHistoryScreen::_onFillChanged()
{
    // The list is the same: only whether its totals are known changed.
    if (!controller_ || controller_->isLoading.get())
        return;
    _showListArea(false, true);
}

void PaymentHistoryScreen::_showListArea(bool countChanged, bool cardsStand)
{
    const bool loading = controller_ && controller_->isLoading.get();
    // Read before totalsPending_ is updated, because the step from pending to final is what
    // decides below between refreshing headers and resetting pages.
    const bool wasPending = totalsPending_;
    if (!loading)
        totalsPending_ = controller_ && controller_->isFilling.get();
    using Kind = HistoryListArea::Kind;
    // While the whole list is read, no match among the newest payments is not yet no match at all.
    const Kind kind = loading ? Kind::loading : lastOrder_.empty() && !totalsPending_ ? Kind::empty : Kind::list;
    // The function given to show describes a new list. Its items are row numbers that are looked
    // up when a card is built, so a card shows the state of that moment.
    const bool rebuilt = area_->show(kind, [this] {
        InfinitePaginatedListView::Args a;
        a.pageSize = kPageSize;
        a.loadAheadDistance = 200;
        a.controller = pages_;
        a.fetchPage = [this](int offset, int limit) { return _page(offset, limit); };
        a.itemBuilder = [this](const QVariant &item, int) -> QWidget * {
            // After a filter change a fetched row number can lie past the end until the queued
            // reset runs: with 4 rows left, row 6 gets an empty widget instead of an invalid
            // lookup.
            const int i = item.toInt();
            return i < lastFilteredCount() ? _card(lastFilteredAt(i), i) : new QWidget;
        };
        a.separatorBuilder = [](int) -> QWidget * {
            auto *gap = new QWidget;
            gap->setFixedHeight(12);
            return gap;
        };
        return a;
    });
    if (rebuilt || kind != Kind::list || !list())
        return;
    // cardsStand outweighs a changed count: if 50 payments grow to 5000 and the cards already made
    // still match, only their headers change. Without a match, the end of the pending stage resets
    // the pages even when the count is equal.
    if (wasPending && cardsStand) {
        // The whole list came behind the newest payments: the cards stay, with their days' sums.
        for (DailyDateHeader *header : list()->findChildren<DailyDateHeader *>())
            _setDayTotal(header);
    } else if (wasPending || countChanged) {
        _resetPages();
    }
}

// Returns copies of the payments behind the cards made so far. _buildListArea must call it before
// replacing lastSource_ and lastOrder_, or the new rows would be compared with themselves.
QList<Payment> PaymentHistoryScreen::_builtPayments() const
{
    QList<Payment> built;
    if (!list())
        return built;
    // The list can hold more items than there are rows when a filter has just shrunk them, so the
    // smaller number bounds the loop.
    const qsizetype made = std::min<qsizetype>(list()->items().size(), lastFilteredCount());
    built.reserve(made);
    for (qsizetype i = 0; i < made; ++i)
        built << lastFilteredAt(i);
    return built;
}

// Expects the new rows to be in place already. Any shift breaks the match: with 20 cards, a
// payment inserted at row 3 makes the comparison fail there. Cards beyond the rows that are
// certain also count as not matching.
bool PaymentHistoryScreen::_cardsStand(const QList<Payment> &built) const
{
    if (!list() || list()->items().size() != built.size() || built.size() > _rowsReady())
        return false;
    for (qsizetype i = 0; i < built.size(); ++i)
        if (!(lastFilteredAt(i) == built[i]))
            return false;
    return true;
}

// Tells how many leading rows are final. With the newest 50 loaded, newest first has 50 ready
// rows; oldest first has none, because its row 0 would be the oldest of those 50, not of all
// payments.
qsizetype PaymentHistoryScreen::_rowsReady() const
{
    // The newest payments are the first rows of the newest-first order only.
    if (totalsPending_ && sort_ != QLatin1String("newest"))
        return 0;
    return lastFilteredCount();
}

// With 50 rows ready and more to come, offset 40 and limit 20 need 60 and so wait, while offset 20
// needs 40 and is answered at once. When nothing is pending, a short last page is returned without
// waiting.
QCoro::Task<Result<QVariantList>> PaymentHistoryScreen::_page(int offset, int limit)
{
    // The coroutine can outlive the screen or the controller while it waits. These pointers turn
    // null then, and the loop tests both after every wake-up before touching a member.
    QPointer<PaymentHistoryScreen> self(this);
    QPointer<PaymentController> controller(controller_);
    // A page the newest payments cannot fill waits for the whole list (the list shows its loading
    // mark meanwhile); one the whole list replaced is dropped by the list itself.
    while (self && controller && self->totalsPending_ && qsizetype(offset) + limit > self->_rowsReady())
        co_await qCoro(static_cast<ObservableBase *>(&controller->isFilling), &ObservableBase::changed);
    // Read after the wait, so the page is cut from the full list and not from the count at the
    // time of the request. A destroyed screen gives size 0.
    const int size = self ? int(self->_rowsReady()) : 0;
    co_return co_await inMemoryPage(offset, limit, size);
}

void PaymentHistoryScreen::_setDayTotal(DailyDateHeader *header) const
{
    // The sum stays unrounded; the header's colour reads it at cents, so binary noise never shows red.
    header->setAmount(Money::roundCents(dayTotals_.value(header->date().date())), totalsPending_);
}

void PaymentHistoryScreen::_onNamesChanged()
{
    if (!controller_)
        return;
    // The whole list's names after those of the newest payments: the cards made stay when their
    // names are the same.
    const QMap<QString, QString> &customers = controller_->customerNames.get();
    const QMap<QString, QString> &suppliers = controller_->supplierNames.get();
    // A payment without an id cannot change its name. Presence is compared as well as text,
    // because a missing name and an empty one both read as an empty string.
    const auto sameName = [](const QMap<QString, QString> &before, const QMap<QString, QString> &now,
                             const std::optional<QString> &id) {
        return !id || (before.contains(*id) == now.contains(*id) && before.value(*id) == now.value(*id));
    };
    bool same = true;
    for (const Payment &p : _builtPayments())
        if (!sameName(shownCustomerNames_, customers, p.customerId) || !sameName(shownSupplierNames_, suppliers, p.supplierId)) {
            same = false;
            break;
        }
    // Stored only after the comparison, and also when nothing differs, so the next signal is
    // measured against the latest names.
    shownCustomerNames_ = customers;
    shownSupplierNames_ = suppliers;
    if (!same)
        _resetPages();
}

QWidget *PaymentHistoryScreen::_buildDetailRow(const QString &label, const QString &value, const QString &icon,
                                               const QString &name)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *i = new QLabel(icon, row);
    TextStyle{ColorsManager::grayLight500(), 13, 400}.applyTo(i);
    h->addWidget(i);
    auto *text = new QLabel(row);
    text->setObjectName(name.isEmpty() ? QStringLiteral("detailRow") : name);
    TextStyle{ColorsManager::blackText(), 13, 500}.applyTo(text);
    const QString full = label + QStringLiteral(": ") + value;
    text->setToolTip(full);
    text->setText(full);
    // Ignored lets the label become narrower than its text, so a long note cannot widen the card;
    // the tooltip still holds the full line.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(text, 1);
    return row;
}

void PaymentHistoryScreen::_buildBankTransferRows(QVBoxLayout *column, const Payment &payment)
{
    // Lower-casing lets "Bank" and "BANK_TRANSFER" through as well. Other payment types, and
    // transfers without data, add no rows.
    const QString type = payment.paymentType.toLower();
    if ((type != QLatin1String("bank") && type != QLatin1String("bank_transfer")) || !present(payment.bankTransferData))
        return;
    // One decoding only: data stored encoded twice is a text here, and gives no lines on the card.
    const QJsonDocument doc = QJsonDocument::fromJson(payment.bankTransferData->toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject data = doc.object();
    const std::pair<const char *, QString> rows[] = {
        {"transfer_bank", tx(u"البنك المرسل", u"Sending Bank", u"Gönderen Banka")},
        {"receiving_bank", tx(u"البنك المستلم", u"Receiving Bank", u"Alıcı Banka")},
        {"bank_number", tx(u"رقم المحفظة/البنك", u"Wallet/Bank Number", u"Cüzdan/Banka Numarası")},
        {"transfer_date", tx(u"تاريخ التحويل", u"Transfer Date", u"Transfer Tarihi")},
    };
    for (const auto &[key, label] : rows) {
        // A missing key, a null, an array or an object ends as empty text, and the row is left
        // out.
        const QJsonValue v = data.value(QLatin1String(key));
        const QString text = v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : v.isBool() ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : QString();
        if (!text.isEmpty())
            column->addWidget(_buildDetailRow(label, text, QStringLiteral("🏦"), QStringLiteral("bankRow_") + QLatin1String(key)));
    }
}

// index is the row in the current order and serves to find the day's first card. The header is
// part of that card's widget, so a card built for one row cannot simply be used for another.
QWidget *PaymentHistoryScreen::_card(const Payment &payment, int index)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("paymentHistoryItem"));
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The index test comes first so that row -1 is never read. Rows dated 3 March, 3 March and 2
    // March get headers at rows 0 and 2.
    if (index == 0 || !DailyDateHeader::sameDay(lastFilteredAt(index - 1).createdAt, payment.createdAt)) {
        if (index > 0)
            outer->addSpacing(4);
        auto *header = new DailyDateHeader(payment.createdAt, std::nullopt, holder);
        _setDayTotal(header);
        outer->addWidget(header);
    }
    const bool refund = paymentIsRefund(payment);
    const QColor accent = paymentAccentColor(this, payment);
    const QColor fill = paymentBackgroundColor(this, payment);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("paymentCard"));
    // The selector names this one frame because QLabel is also a QFrame: a plain QFrame rule would
    // draw the border around every label inside.
    card->setStyleSheet(QStringLiteral("QFrame#paymentCard{border:1px solid %1;border-radius:12px;background:%2;}")
                            .arg(paymentRgba(accent, 0.3), paymentRgba(fill, fill.alphaF())));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto *first = new QHBoxLayout;
    auto *badges = new QHBoxLayout;
    badges->addWidget(chip(refund ? QStringLiteral("↶ ") + tx(u"مردود", u"Return", u"Geri dönmek")
                                  : QStringLiteral("💳 ") + tx(u"دفعة", u"batch", u"grup"),
                           Qt::white, accent.name(), QStringLiteral("none"), card, QStringLiteral("kindBadge")));
    badges->addWidget(chip(paymentTypeArabic(payment.paymentType), ColorsManager::grayLight700(),
                           ColorsManager::grayLight200().name(), QStringLiteral("none"), card, QStringLiteral("methodBadge")));
    const QString direction = paymentCheckDirection(payment);
    // A badge for the direction appears only on cheques whose direction could be told; green with
    // a down arrow is incoming, orange with an up arrow outgoing.
    if (payment.paymentType == QLatin1String("check") && direction != QLatin1String("unknown")) {
        const bool incoming = direction == QLatin1String("incoming");
        const QColor c = incoming ? kGreen : kOrange;
        badges->addWidget(chip((incoming ? QStringLiteral("↓ ") : QStringLiteral("↑ ")) + paymentCheckDirectionArabic(direction), c,
                               paymentRgba(c, 0.2), QStringLiteral("1px solid %1").arg(c.name()), card, QStringLiteral("directionBadge")));
    }
    badges->addWidget(paymentSourceBadge(payment, card));
    badges->addStretch(1);
    first->addLayout(badges, 1);
    auto *net = new QLabel(CurrencyHelper::formatAmount(netOf(payment)), card);
    net->setObjectName(QStringLiteral("cardNetAmount"));
    TextStyle{accent, 18, 700}.applyTo(net);
    first->addWidget(net);
    column->addLayout(first);
    auto divider = [card] {
        auto *line = new QFrame(card);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight300().name()));
        return line;
    };
    column->addWidget(divider());
    column->addWidget(_buildDetailRow(tx(u"رقم الإيصال", u"Receipt number", u"Makbuz numarası"),
                                      paymentReceiptNumber(payment.id),
                                      QStringLiteral("🧾"), QStringLiteral("receiptRow")));
    if (controller_) {
        // Names are read while the card is built and may not have arrived yet; the party row is
        // then missing until _onNamesChanged rebuilds the cards. A customer name takes precedence,
        // so at most one party row appears.
        const std::optional<QString> customer = controller_->customerNameOf(payment);
        const std::optional<QString> supplier = controller_->supplierNameOf(payment);
        if (present(customer))
            column->addWidget(_buildDetailRow(tx(u"زبون", u"Customer", u"Müşteri"), *customer, QStringLiteral("👤"), QStringLiteral("partyRow")));
        else if (present(supplier))
            column->addWidget(_buildDetailRow(tx(u"مورد", u"supplier", u"Tedarikçi Şirket"), *supplier, QStringLiteral("🏢"),
                                              QStringLiteral("partyRow")));
    }
    column->addWidget(_buildDetailRow(tx(u"التاريخ", u"Date", u"Tarih"), formatPaymentDate(payment.createdAt), QStringLiteral("📅"),
                                      QStringLiteral("dateRow")));
    _buildBankTransferRows(column, payment);
    // The test also covers a missing discount, so the dereference is reached only when a value
    // exists.
    if (payment.discount.value_or(0) > 0)
        column->addWidget(_buildDetailRow(tx(u"الخصم", u"Discount", u"İndirim"), CurrencyHelper::formatAmount(*payment.discount),
                                          QStringLiteral("%"), QStringLiteral("discountRow")));
    if (present(payment.notes))
        column->addWidget(_buildDetailRow(tx(u"الملاحظات", u"Notes", u"Notlar"), *payment.notes, QStringLiteral("📝"), QStringLiteral("notesRow")));
    // The dereference relies on paymentIsRefund being true only for payments that have a parentId.
    if (refund)
        column->addWidget(_buildDetailRow(tx(u"مردود للدفعة", u"Payback for payment", u"Ödeme için geri ödeme"), DisplayNumber::of(*payment.parentId),
                                          QStringLiteral("↶"), QStringLiteral("parentRow")));
    // Refunds get no button, so a refund cannot be started from another refund's card.
    if (!refund) {
        column->addWidget(divider());
        auto *payoff = new QPushButton(QStringLiteral("↶ ") + tx(u"إنشاء مردود", u"Create a payoff", u"Bir getiri yaratın"), card);
        payoff->setObjectName(QStringLiteral("createPayoffButton"));
        payoff->setFlat(true);
        payoff->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:bold;border:none;}").arg(kGreen.name()));
        // The id is copied because payment is a reference that need not last until the click.
        const QString id = payment.id;
        connect(payoff, &QPushButton::clicked, this, [this, id] { openRefund(id); });
        column->addWidget(payoff, 0, Qt::AlignTrailing);
    }
    // The tap handler keeps its own copy for the same reason, so the sheet shows the payment as it
    // was when the card was built, even if the rows have since been replaced.
    const Payment copy = payment;
    auto *tap = new AppTappable(card, [this, copy] { _showPaymentDetailsSheet(copy); }, {}, holder);
    tap->setObjectName(QStringLiteral("paymentCardTap"));
    tap->setProperty("paymentId", payment.id);
    outer->addWidget(tap);
    return holder;
}

// Names are looked up at the tap, not taken from the card, so the sheet can show a name that
// arrived after the card was built.
void PaymentHistoryScreen::_showPaymentDetailsSheet(const Payment &payment)
{
    const std::optional<QString> customer = controller_ ? controller_->customerNameOf(payment) : std::nullopt;
    const std::optional<QString> supplier = controller_ ? controller_->supplierNameOf(payment) : std::nullopt;
    startDetached(_presentPaymentDetailsSheet(this, paymentDetailsInputs(this, payment, customer, supplier)), this);
}

void PaymentHistoryScreen::openRefund(const QString &paymentId)
{
    // The lambda captures nothing and takes the id by value: its temporary object is gone after
    // this statement, while the coroutine may still be suspended. Parameters are kept in the
    // coroutine's own frame; captures would not be.
    startDetached([](QString id) -> QCoro::Task<void> {
        QWidget *screen = new RefundScreen(id);
        co_await NavigationRoutes::jump(screen);
    }(paymentId));
}
