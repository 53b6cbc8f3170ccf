/*
 * Shows the cheque payments with filters for direction and period, a sort order and a count.
 * _loadChecks() reads the payments and decodes their directions on a worker thread into two
 * parallel lists, allChecks_ and directions_. Every filter setter ends in _applyFilters(), which
 * derives filteredChecks_ from them and calls renderList(), so a change of filter reads nothing
 * from the service. renderList() empties the layout and resets shown_; showMoreCards() and
 * fillView() then add cards in steps as the view needs them.
 */
#include "views/payment/screens/check_history_screen.h"

#include "views/payment/widgets/payment_view_helpers.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/decoration.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/utils/clock.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "services/payments/payments_service.h"
#include "views/payment/widgets/check_details_view.h"

#include <QCoroFuture>
#include <QDebug>
#include <QtConcurrent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// These texts are the dropdown's options and also what its callbacks compare the chosen item with,
// so both uses must go through the same function.
QString allText() { return tx(u"الكل", u"all", u"tümü"); }
QString incomingText() { return tx(u"وارد", u"Incoming", u"Gelen"); }
QString issuedText() { return tx(u"صادر", u"Issued", u"Veriliş"); }
QString latestText() { return tx(u"الأحدث", u"Latest", u"En sonuncu"); }
QString oldestText() { return tx(u"الأقدم", u"Oldest", u"En eski"); }

double netOf(const Payment &p)
{
    // A missing discount counts as 0: an amount of 100 with a discount of 10 gives 90, without one
    // 100.
    return p.amount - p.discount.value_or(0.0);
}

// Text in a colour of its own, through the palette (a style sheet a label would cost every card).
QLabel *tinted(QLabel *label, const QColor &colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

// A card's box: a 1 px border in the card's colour, rounded by 10, painted.
class CardBody : public QFrame {
public:
    explicit CardBody(const QColor &border) : border_(border)
    {
        setObjectName(QStringLiteral("checkCardBody"));
        // Keeps the layout's contents 1 px clear of the edge, where paintEvent() draws the border.
        setContentsMargins(1, 1, 1, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const BoxDecoration box{QColor(), BorderRadiusDirectional::all(10), border_, 1};
        // Each side moves in by half a pixel, so a 200 by 80 card passes on a 199 by 79 rectangle.
        // A 1 px line centred on that outline covers whole pixels within the widget and is not
        // blurred or clipped.
        box.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), layoutDirection());
    }

private:
    QColor border_;
};

QLabel *detailRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QLabel(label + QStringLiteral(": ") + value, parent);
    row->setTextInteractionFlags(Qt::NoTextInteraction);
    row->setWordWrap(false);
    row->setMinimumWidth(0);
    return row;
}

} // namespace

CheckHistoryScreen::CheckHistoryScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CheckHistoryScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *top = new QHBoxLayout();
    top->addWidget(paymentBackButton(this));
    auto *title = new QLabel(tx(u"سجل متابعة الشيكات", u"Check Tracking Log", u"Çek Takip Kaydı"), this);
    title->setObjectName(QStringLiteral("checkLogTitle"));
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(18);
    title->setFont(f);
    top->addWidget(title, 1);
    auto *refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setText(QStringLiteral("⟳"));
    connect(refresh, &QToolButton::clicked, this, [this] { startDetached(_loadChecks(), this); });
    top->addWidget(refresh);
    column->addLayout(top);

    auto *row1 = new QHBoxLayout();
    auto *directionBox = new QVBoxLayout();
    directionBox->addWidget(new QLabel(tx(u"نوع الشيك", u"Check Type", u"Çek Türü"), this));
    CustomOneSelectDropdown::Options o;
    direction_ = new CustomOneSelectDropdown(
        [this](const QString &item) {
            // The dropdown hands back the shown text, which is turned here into the language-free
            // codes that filterChecks() compares with the stored direction. A text that is neither
            // incoming nor issued means no filter.
            setDirectionFilter(item == incomingText() ? QStringLiteral("incoming")
                                   : item == issuedText() ? QStringLiteral("outgoing")
                                                          : QStringLiteral("all"));
        },
        {allText(), incomingText(), issuedText()}, allText(), o, this);
    direction_->setObjectName(QStringLiteral("directionFilter"));
    directionBox->addWidget(direction_);
    row1->addLayout(directionBox, 1);
    period_ = new QPushButton(this);
    period_->setObjectName(QStringLiteral("periodButton"));
    connect(period_, &QPushButton::clicked, this, [this] { startDetached(_selectDateRange(), this); });
    row1->addWidget(period_, 2, Qt::AlignBottom);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("clearPeriodButton"));
    clear_->setText(QStringLiteral("✕"));
    clear_->setToolTip(tx(u"مسح الفلتر", u"Clear the filter", u"Filtreyi temizle"));
    connect(clear_, &QToolButton::clicked, this, [this] { _clearDateFilter(); });
    row1->addWidget(clear_, 0, Qt::AlignBottom);
    column->addLayout(row1);

    auto *sortBox = new QVBoxLayout();
    sortBox->addWidget(new QLabel(tx(u"الترتيب", u"Sorting", u"Sıralama"), this));
    sort_ = new CustomOneSelectDropdown(
        [this](const QString &item) { setSortOrder(item == oldestText() ? QStringLiteral("oldest") : QStringLiteral("newest")); },
        {latestText(), oldestText()}, latestText(), o, this);
    sort_->setObjectName(QStringLiteral("sortOrder"));
    sortBox->addWidget(sort_);
    column->addLayout(sortBox);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("checkCount"));
    column->addWidget(count_);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("checkList"));
    scroll_ = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Cards are built a step at a time as the list is scrolled to its end.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillView(); });
    // A view grown taller (a larger window) may want more of them; asked once the layout is done.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fillView(); }, Qt::QueuedConnection);
    // The host's layout holds the cards and a final stretch; fillView() compares its size hint
    // with the scroll position to decide whether more cards are due.
    listHost_ = new QWidget(scroll);
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    scroll->setWidget(listHost_);
    column->addWidget(scroll, 1);

    // Both calls use widgets made above (period_, clear_, count_, list_), so they have to stay
    // behind the whole construction.
    renderFilters();
    renderList();
    startDetached(_loadChecks(), this);
}

// Static and free of widgets, since _loadChecks() also runs it on a worker thread. Absent data, a
// missing key and an empty value all give "unknown", which passes the filter only under "all".
QString CheckHistoryScreen::_getCheckDirection(const Payment &payment)
{
    if (!payment.bankCheckData || payment.bankCheckData->isEmpty())
        return QStringLiteral("unknown");
    // Older rows carry the details encoded more than once; the payments service's reading decodes them.
    const QMap<QString, QString> data = PaymentsService::_decodeJsonBlob(payment.bankCheckData);
    const auto it = data.constFind(QStringLiteral("check_direction"));
    if (it == data.constEnd() || it->isEmpty())
        return QStringLiteral("unknown");
    return *it;
}

QString CheckHistoryScreen::_getCheckDirectionArabic(const QString &direction)
{
    // The label comes in the language that tx() picks, not in Arabic alone; codes other than the
    // two known ones read as undefined.
    if (direction == QLatin1String("incoming"))
        return incomingText();
    if (direction == QLatin1String("outgoing"))
        return issuedText();
    return tx(u"غير محدد", u"undefined", u"tanımlanmamış");
}

QString CheckHistoryScreen::_formatDateShort(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString CheckHistoryScreen::_formatDate(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

bool CheckHistoryScreen::_isRefund(const Payment &payment)
{
    // A payment is a refund when it names a parent; an empty parent id counts as none. card()
    // relies on this before it dereferences parentId.
    return payment.parentId && !payment.parentId->isEmpty();
}

// Works on its arguments alone. directions, when given, must run parallel to checks: entry i
// belongs to checks[i]. Where it is null or too short, the direction is decoded from the payment
// itself.
QList<Payment> CheckHistoryScreen::filterChecks(const QList<Payment> &checks, const QString &direction,
                                                std::optional<QDate> start, std::optional<QDate> end,
                                                const QString &sortOrder, const QStringList *directions)
{
    // The kept positions are ordered, not the records: ties keep the given order.
    QList<qsizetype> kept;
    kept.reserve(checks.size());
    // Without a start or end the bound stays an invalid date-time, which is harmless because the
    // loop tests the optional before it compares.
    const QDateTime from = start ? QDateTime(*start, QTime(0, 0)) : QDateTime();
    // The whole end day counts: the bound is the next midnight.
    const QDateTime until = end ? QDateTime(end->addDays(1), QTime(0, 0)) : QDateTime();
    for (qsizetype i = 0; i < checks.size(); ++i) {
        const Payment &p = checks[i];
        if (direction != QLatin1String("all") &&
            (directions && i < directions->size() ? directions->at(i) : _getCheckDirection(p)) != direction)
            continue;
        if (start && p.createdAt < from)
            continue;
        // until is exclusive: with 31 March as end it is 1 April 00:00, so a cheque of 31 March
        // 23:59 stays and one of 1 April 00:00 goes.
        if (end && !(p.createdAt < until))
            continue;
        kept.push_back(i);
    }
    const bool newest = sortOrder == QLatin1String("newest");
    // For newest first the operands are swapped, not the result negated: equal times must compare
    // false both ways, as the sort requires a strict order. With the stable sort, cheques of the
    // same moment then keep their given order in both directions.
    std::stable_sort(kept.begin(), kept.end(), [&checks, newest](qsizetype a, qsizetype b) {
        return newest ? checks[b].createdAt < checks[a].createdAt : checks[a].createdAt < checks[b].createdAt;
    });
    QList<Payment> out;
    out.reserve(kept.size());
    for (const qsizetype i : kept)
        out.push_back(checks[i]);
    return out;
}

QCoro::Task<void> CheckHistoryScreen::_loadChecks()
{
    // The screen may be closed during either wait, so self is tested after each co_await before a
    // member is touched.
    QPointer<CheckHistoryScreen> self(this);
    loading_ = true;
    renderList();
    try {
        // Only the cheques are read ("bank_check" is not one), and their directions are decoded on a
        // worker thread.
        QList<Payment> checks = co_await PaymentsService::getPaymentsOfType(QStringLiteral("check"));
        if (!self)
            co_return;
        // The worker gets its own copy of the list, which shares the data, and touches no member,
        // so it can finish even if the screen is gone. Decoding there keeps a long list from
        // blocking the interface.
        QFuture<QStringList> read = QtConcurrent::run([checks] {
            QStringList out;
            out.reserve(checks.size());
            for (const Payment &c : checks)
                out << _getCheckDirection(c);
            return out;
        });
        QStringList directions = co_await read;
        if (!self)
            co_return;
        // Both lists are replaced with no wait between them, so no filter call can see the cheques
        // of one load beside the directions of another.
        allChecks_ = std::move(checks);
        directions_ = std::move(directions);
        // Must come before _applyFilters(): renderList() draws only the placeholder while loading_
        // is set.
        loading_ = false;
        _applyFilters();
        co_return;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ _loadChecks error: ") + QString::fromUtf8(e.what());
        if (!self)
            co_return;
        // All three lists are emptied together, which keeps cheques and directions parallel after
        // a failure; the error text itself goes to the log.
        allChecks_.clear();
        directions_.clear();
        filteredChecks_.clear();
    }
    if (!self)
        co_return;
    loading_ = false;
    renderList();
}

void CheckHistoryScreen::_applyFilters()
{
    // Always starts from the full list, so loosening a filter brings back the cheques that an
    // earlier one had dropped.
    filteredChecks_ = filterChecks(allChecks_, directionFilter_, startDate_, endDate_, sortOrder_, &directions_);
    renderList();
}

void CheckHistoryScreen::setDirectionFilter(const QString &direction)
{
    // An empty direction is stored as "all"; otherwise filterChecks() would look for cheques whose
    // direction is the empty text and find none.
    directionFilter_ = direction.isEmpty() ? QStringLiteral("all") : direction;
    _applyFilters();
}

void CheckHistoryScreen::setSortOrder(const QString &order)
{
    sortOrder_ = order;
    _applyFilters();
}

void CheckHistoryScreen::setPeriod(std::optional<QDate> start, std::optional<QDate> end)
{
    // Either side may be absent and then leaves the period open at that end; both absent removes
    // the filter, which is how _clearDateFilter() uses it.
    startDate_ = start;
    endDate_ = end;
    renderFilters();
    _applyFilters();
}

void CheckHistoryScreen::_clearDateFilter()
{
    setPeriod(std::nullopt, std::nullopt);
}

std::pair<QDate, QDate> CheckHistoryScreen::_dateRangeBounds(const QDateTime &now)
{
    // The last day lies 365 days ahead, which leaves room for later dates: on 2025-06-10 it is
    // 2026-06-10.
    return {QDate(2020, 1, 1), now.date().addDays(365)};
}

QCoro::Task<void> CheckHistoryScreen::_selectDateRange()
{
    QPointer<CheckHistoryScreen> self(this);
    const auto [first, last] = _dateRangeBounds(Clock::now());
    const bool both = startDate_ && endDate_;
    // A complete period reopens on its start; otherwise today is used, clamped so that the
    // calendar opens on a day it offers.
    const QDate initialStart = both ? *startDate_ : std::clamp(Clock::now().date(), first, last);
    const std::optional<QDate> start = co_await CustomCalenderWidget::showDialog(this, initialStart, first, last);
    if (!self || !start)
        co_return;
    // The second calendar begins at the new start, so its first selection may not lie before it.
    // With a stored period of 1 to 10 March and a new start of 15 March, it opens on 15 March.
    // Cancelling either dialog returns before setPeriod(), and the old period stays.
    const QDate initialEnd = both ? std::max(*endDate_, *start) : *start;
    const std::optional<QDate> end = co_await CustomCalenderWidget::showDialog(this, initialEnd, *start, last);
    if (!self || !end)
        co_return;
    setPeriod(std::min(*start, *end), std::max(*start, *end));
}

void CheckHistoryScreen::renderFilters()
{
    // The button spells out a period only when both ends are set, while the clear button appears
    // as soon as one of them is.
    const bool both = startDate_ && endDate_;
    period_->setText(both ? _formatDateShort(*startDate_) + QStringLiteral(" - ") + _formatDateShort(*endDate_)
                          : tx(u"اختر الفترة", u"Choose the period", u"Dönemi seçin"));
    period_->setStyleSheet(startDate_ ? QStringLiteral("QPushButton { border: 1px solid #0277BF; border-radius: 8px; padding: 8px; }")
                                      : QStringLiteral("QPushButton { border: 1px solid #E0E0E0; border-radius: 8px; padding: 8px; }"));
    clear_->setVisible(startDate_ || endDate_);
}

void CheckHistoryScreen::renderList()
{
    // takeAt() hands the item over to the caller, and deleting the item does not delete its
    // widget, so both are released separately. The stretch at the end has no widget, hence the
    // test. deleteLater() spares a card whose tap is still being handled.
    while (QLayoutItem *item = list_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    count_->setVisible(!loading_);
    count_->setText(tx(u"عدد الشيكات", u"Number of checks", u"Çek sayısı") + QStringLiteral(": ") +
                    QString::number(filteredChecks_.size()));
    if (loading_) {
        auto *wait = new QLabel(QStringLiteral("…"), listHost_);
        wait->setObjectName(QStringLiteral("loadingIndicator"));
        list_->addWidget(wait, 0, Qt::AlignHCenter);
    } else if (filteredChecks_.isEmpty()) {
        auto *empty = new QLabel(tx(u"لا توجد شيكات", u"There are no checks", u"Hiçbir kontrol yok"), listHost_);
        empty->setObjectName(QStringLiteral("emptyState"));
        list_->addWidget(empty, 0, Qt::AlignHCenter);
    }
    // shown_ is both the number of cards built and the layout position of the next one, so it has
    // to be 0 again once the layout has been emptied.
    shown_ = 0;
    // Cards are inserted before this stretch, which takes the spare height and keeps a short list
    // at the top.
    list_->addStretch(1);
    if (!loading_)
        showMoreCards();
}

void CheckHistoryScreen::showMoreCards()
{
    if (loading_)
        return;
    // The last step takes what is left: if a step were 20 cards and 45 cheques matched, the calls
    // would end at 20, 40 and 45. With none left the loop does nothing, so extra calls cost
    // little.
    const int until = std::min<int>(shown_ + kCardsPerStep, int(filteredChecks_.size()));
    for (; shown_ < until; ++shown_)
        list_->insertWidget(shown_, card(filteredChecks_[shown_]));
    // Once laid out, the cards may still end within the view (a tall window): the next step then
    // follows on a turn of its own.
    if (shown_ < filteredChecks_.size())
        QTimer::singleShot(0, this, [this] { fillView(); });
}

void CheckHistoryScreen::fillView()
{
    // The height still hidden below the view: contents of 3000 px scrolled to 500 in a 600 px view
    // leave 1900. The size hint is used because it already counts cards whose layout has not run
    // yet.
    const int below = listHost_->sizeHint().height() - scroll_->verticalScrollBar()->value() - scroll_->viewport()->height();
    if (below < kEndMargin)
        showMoreCards();
}

QWidget *CheckHistoryScreen::card(const Payment &p)
{
    const bool refund = _isRefund(p);
    // QColor ignores the top byte of a plain RGB number, so these six-digit values are opaque.
    // Border, type badge and amount share the colour.
    const QColor colour(refund ? 0x2E7D32 : 0x0277BF);
    auto *card = new CardBody(colour);
    auto *column = new QVBoxLayout(card);
    auto *head = new QHBoxLayout();
    auto *badge = new QLabel((refund ? QStringLiteral("↶ ") + tx(u"مردود شيك", u"Check return", u"İadeyi kontrol et")
                                     : QStringLiteral("🧾 ") + tx(u"شيك", u"Check", u"Çek")),
                             card);
    badge->setObjectName(QStringLiteral("typeBadge"));
    tinted(badge, colour);
    head->addWidget(badge);
    // Decoded again for this card, since filteredChecks_ holds the payments without their entries
    // of directions_.
    const QString direction = _getCheckDirection(p);
    const bool incoming = direction == QLatin1String("incoming");
    auto *dir = new QLabel((incoming ? QStringLiteral("↓ ") : QStringLiteral("↑ ")) + _getCheckDirectionArabic(direction), card);
    dir->setObjectName(QStringLiteral("directionBadge"));
    tinted(dir, QColor(incoming ? 0x2E7D32 : 0xEF6C00));
    head->addWidget(dir);
    head->addStretch(1);
    // The head shows the amount after discount; the discount has its own row further down, but
    // only when it is above 0.
    auto *amount = new QLabel(CurrencyHelper::formatAmount(netOf(p)), card);
    amount->setObjectName(QStringLiteral("netAmount"));
    QFont f = amount->font();
    f.setBold(true);
    amount->setFont(f);
    tinted(amount, colour);
    head->addWidget(amount);
    column->addLayout(head);
    column->addWidget(detailRow(tx(u"رقم الإيصال", u"Receipt number", u"Makbuz numarası"),
                                paymentReceiptNumber(p.id), card));
    column->addWidget(detailRow(tx(u"التاريخ", u"Date", u"Tarih"), _formatDate(p.createdAt), card));
    if (p.bondNumber && !p.bondNumber->isEmpty())
        column->addWidget(detailRow(tx(u"رقم السند", u"Document Number", u"Belge Numarası"), *p.bondNumber, card));
    // The cheque's own details, each under its label (the stored record is no reading for a person).
    if (p.bankCheckData && !p.bankCheckData->isEmpty())
        for (const _DetailEntry &entry : CheckDetailsView::chequeEntries(p))
            column->addWidget(detailRow(entry.label, entry.value, card));
    if (p.discount.value_or(0) > 0)
        column->addWidget(detailRow(tx(u"الخصم", u"Discount", u"İndirim"), CurrencyHelper::formatAmount(*p.discount), card));
    if (p.notes && !p.notes->isEmpty())
        column->addWidget(detailRow(tx(u"الملاحظات", u"Notes", u"Notlar"), *p.notes, card));
    // refund guarantees a parentId that is set and not empty, so the dereference holds.
    if (refund)
        column->addWidget(detailRow(tx(u"مردود للشيك", u"Return of the check", u"Çekin iadesi"), DisplayNumber::of(*p.parentId), card));
    // The handler needs its own copy: p refers into filteredChecks_, which the next filter change
    // replaces while this card may still await deletion.
    const Payment copy = p;
    auto *tappable = new AppTappable(card, [this, copy] { showCheckDetails(this, copy); }, {}, listHost_);
    tappable->setObjectName(QStringLiteral("checkCard"));
    // Carries the payment's id on the outer widget, so a card in the list can be told apart
    // without reading its labels.
    tappable->setProperty("paymentId", p.id);
    return tappable;
}
