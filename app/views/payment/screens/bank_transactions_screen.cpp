/*
 * Loads the movements of one bank and draws them as totals above a list of tappable tiles. _load()
 * is started by the constructor and by the refresh button; it stores the rows, the totals or the
 * error in members and calls render() before and after the wait. render() throws away the previous
 * content and builds the new one from those members alone, so state is set first and drawn second.
 * A generation counter lets only the latest load write its result. The tile and summary classes
 * turn an entry or a sum into a sign, a colour and a text.
 */
#include "views/payment/screens/bank_transactions_screen.h"

#include "views/payment/widgets/payment_view_helpers.h"
#include "core/helper/currency_helper.h"
#include "core/helper/ledger_kind_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/decoration.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "services/money/bank_movements_service.h"
#include "views/financial_department/screens/general_log/ledger_movement_detail.h"
#include "views/payment/widgets/in_memory_pages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// U+2212, the typographic minus, used for every negative figure here in place of the ASCII hyphen.
const QString kMinus = QStringLiteral("\u2212");

QColor inColor()
{
    // fromRgba() reads 0xAARRGGBB, so the leading FF makes the colour opaque. The shade depends on
    // the mode at the time of the call, which is why this is a function and not a constant.
    return QColor::fromRgba(isDarkMode() ? 0xFF9DD37A : 0xFF49680C);
}

QColor outColor()
{
    return QColor::fromRgba(0xFFF75555);
}

} // namespace

// ---- the tile ---------------------------------------------------------------------------------

QColor _TransactionTile::directionColor(const QString &direction)
{
    // Only the exact text "in" counts as incoming; any other value, an empty one included, takes
    // the outgoing colour. signFor() splits the same way, so colour and sign agree.
    return direction == QLatin1String("in") ? inColor() : outColor();
}

QString _TransactionTile::signFor(const QString &direction, double amount)
{
    // The sign is left out by size before the direction is looked at, so a zero amount shows
    // neither + nor −.
    if (Money::isZero(std::abs(amount)))
        return {};
    return direction == QLatin1String("in") ? QStringLiteral("+") : kMinus;
}

QString _TransactionTile::_whenLabel(const QDateTime &occurredAt, bool todayOnly)
{
    const QString time = occurredAt.toString(QStringLiteral("HH:mm"));
    if (todayOnly)
        return time;
    // The date is put together from numbers padded to two digits, with a space at the end before
    // the time: 5 March 2024, 07:09 gives "2024-03-05 07:09", and just "07:09" when todayOnly is
    // set.
    const QDate d = occurredAt.date();
    return QStringLiteral("%1-%2-%3 ").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0')) +
           time;
}

QString _TransactionTile::secondLine(const LedgerEntryModel &entry, bool todayOnly)
{
    const QString when = _whenLabel(entry.occurredAt, todayOnly);
    // A missing description and one of blanks alone both end up empty here, so neither leaves a
    // separator with nothing before it.
    const QString description = entry.description.value_or(QString()).trimmed();
    return description.isEmpty() ? when : description + QStringLiteral(" · ") + when;
}

_TransactionTile::_TransactionTile(LedgerEntryModel entry, bool todayOnly, QWidget *parent)
    : QWidget(parent), entry_(std::move(entry))
{
    setObjectName(QStringLiteral("bank_movement_tile"));
    setProperty("entryId", entry_.id);
    const QColor color = directionColor(entry_.direction);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("bank_movement_card"));
    // The selector names the card, so the border does not spread to the labels and the bar inside
    // it, which are frames as well.
    card->setStyleSheet(QStringLiteral("QFrame#bank_movement_card { border: 1px solid %1; border-radius: 10px; }")
                            .arg(ColorsManager::grayLight300().name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 8, 12, 8);
    auto *bar = new QFrame(card);
    bar->setFixedSize(4, 42);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name()));
    row->addWidget(bar);
    auto *middle = new QVBoxLayout;
    const LedgerKindBadge badge = LedgerKindHelper::badge(entry_.kind);
    auto *pill = paymentStyledLabel(badge.label, TextStyle{badge.color, 10, 800}, card, QStringLiteral("kind_badge"));
    pill->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 8px;").arg(paymentRgba(badge.color, 0.12)));
    // The leading alignment keeps the pill as wide as its text; without it the column would
    // stretch it over the whole row.
    middle->addWidget(pill, 0, Qt::AlignLeading);
    auto *second = paymentStyledLabel(secondLine(entry_, todayOnly), TextStyle{ColorsManager::grayLight500(), 11, 400}, card,
                          QStringLiteral("when_label"));
    second->setWordWrap(true);
    // Caps the wrapped text at two lines and 2 px of slack: with a line spacing of 14 px that is
    // 30 px. Longer descriptions are cut off, so one tile can't grow without limit.
    second->setMaximumHeight(second->fontMetrics().lineSpacing() * 2 + 2);
    middle->addWidget(second);
    row->addLayout(middle, 1);
    auto *end = new QVBoxLayout;
    end->addWidget(paymentStyledLabel(signFor(entry_.direction, entry_.amount) + CurrencyHelper::formatAmount(entry_.amount),
                          TextStyle{color, 13.5, 800}, card, QStringLiteral("movement_amount")),
                   0, Qt::AlignTrailing);
    // A source type that is missing or blank counts as no source; the tile then shows the chevron
    // for the layout direction in place of the document sign.
    const bool hasSource = !entry_.sourceType.value_or(QString()).trimmed().isEmpty();
    const QString chevron = layoutDirection() == Qt::RightToLeft ? QStringLiteral("›") : QStringLiteral("‹");
    end->addWidget(paymentStyledLabel(hasSource ? QStringLiteral("📄") : chevron, TextStyle{ColorsManager::grayLight400(), 12, 400}, card,
                          QStringLiteral("source_icon")),
                   0, Qt::AlignTrailing);
    row->addLayout(end);
    // The handler keeps its own copy of the id and passes the tile as context to startDetached().
    const QString id = entry_.id;
    auto *tap = new AppTappable(card, [this, id] { startDetached(showLedgerMovementDetail(this, id), this); }, {}, this);
    tap->setObjectName(QStringLiteral("bank_movement_tap"));
    outer->addWidget(tap);
}

// ---- notice, statistics, summary -------------------------------------------------------------

QString _TruncatedNotice::text()
{
    return tx(u"تُعرض أحدث 1000 حركة فقط — المجاميع أعلاه تشمل كل الحركات",
              u"Showing the newest 1000 movements — the totals above cover all of them",
              u"Yalnızca en yeni 1000 hareket gösteriliyor — yukarıdaki toplamlar tümünü kapsar");
}

_TruncatedNotice::_TruncatedNotice(int, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("truncated_notice"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 6, 12, 6);
    auto *label = paymentStyledLabel(text(), TextStyle{ColorsManager::grayLight500(), 10.5, 600}, this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    l->addWidget(label, 1);
}

// The sign is simply put in front of the formatted value, so a caller with a negative figure
// passes its absolute value, as netStat() provides.
_Stat::_Stat(QString label, double value, QColor color, QString sign, QWidget *parent) : QWidget(parent)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 4, 0, 4);
    l->addWidget(paymentStyledLabel(label, TextStyle{ColorsManager::grayLight500(), 11, 600}, this), 0, Qt::AlignHCenter);
    l->addWidget(paymentStyledLabel(sign + CurrencyHelper::formatAmount(value), TextStyle{color, 13, 800}, this, QStringLiteral("stat_value")),
                 0, Qt::AlignHCenter);
}

_SummaryBar::NetStat _SummaryBar::netStat(double net)
{
    // A difference of two sums carries binary rounding noise: 0.3 − (0.1 + 0.2) is about −5.6e-17.
    // Rounding to nine decimals removes it before the comparison with the tolerance.
    const double r = std::round(net * 1e9) / 1e9;
    const bool negative = r < -Money::kTolerance;
    NetStat s;
    s.value = net == 0 ? 0 : std::abs(net);
    // A net that is not negative takes the incoming colour, zero included. So −250 gives 250,
    // outColor() and the minus, while 0 gives 0, inColor() and no sign.
    s.color = negative ? outColor() : inColor();
    s.sign = Money::isZero(std::abs(net)) ? QString() : negative ? kMinus : QStringLiteral("+");
    return s;
}

_SummaryBar::_SummaryBar(double net, double totalIn, double totalOut, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("summary_bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    // Makes a new line at each call, since one widget can hold only one place in a layout.
    auto rule = [this] {
        auto *line = new QFrame(this);
        line->setFixedSize(1, 40);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(ColorsManager::grayLight300().name()));
        return line;
    };
    auto *in = new _Stat(tx(u"الداخل", u"In", u"Giren"), totalIn, inColor(), QStringLiteral("+"), this);
    in->setObjectName(QStringLiteral("stat_in"));
    auto *out = new _Stat(tx(u"الخارج", u"Out", u"Çıkan"), totalOut, outColor(), kMinus, this);
    out->setObjectName(QStringLiteral("stat_out"));
    const NetStat n = netStat(net);
    auto *netW = new _Stat(tx(u"الصافي", u"Net", u"Net"), n.value, n.color, n.sign, this);
    netW->setObjectName(QStringLiteral("stat_net"));
    row->addWidget(in, 1);
    row->addWidget(rule());
    row->addWidget(out, 1);
    row->addWidget(rule());
    row->addWidget(netW, 1);
}

// ---- the screen -------------------------------------------------------------------------------

BankTransactionsScreen::BankTransactionsScreen(std::optional<QString> bankId, std::optional<QString> organizationBankId,
                                               QString title, bool todayOnly, QWidget *parent)
    : QWidget(parent), bankId_(std::move(bankId)), organizationBankId_(std::move(organizationBankId)),
      title_(std::move(title)), todayOnly_(todayOnly)
{
    setObjectName(QStringLiteral("BankTransactionsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto *top = new QHBoxLayout;
    top->addWidget(paymentBackButton(this));
    auto *titles = new QVBoxLayout;
    auto *t = paymentStyledLabel(title_, TextStyle{ColorsManager::blackText(), 17, 700}, this, QStringLiteral("movementsTitle"));
    t->setAlignment(Qt::AlignCenter);
    titles->addWidget(t);
    auto *sub = paymentStyledLabel(todayOnly_ ? tx(u"حركة اليوم", u"Today's movements", u"Bugünkü hareketler")
                                  : tx(u"كل الحركات", u"All movements", u"Tüm hareketler"),
                       TextStyle{ColorsManager::grayLight500(), 12, 500}, this, QStringLiteral("movementsSubtitle"));
    sub->setAlignment(Qt::AlignCenter);
    titles->addWidget(sub);
    top->addLayout(titles, 1);
    auto *refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setText(QStringLiteral("⟳"));
    connect(refresh, &QToolButton::clicked, this, [this] { startDetached(_load(), this); });
    top->addWidget(refresh);
    column->addLayout(top);
    // body_ must be in place before render(), which adds its content there. It holds nothing but
    // that content, so the title row above survives every redraw.
    body_ = new QVBoxLayout;
    column->addLayout(body_, 1);
    render();
    startDetached(_load(), this);
}

QCoro::Task<void> BankTransactionsScreen::_load()
{
    QPointer<BankTransactionsScreen> self(this);
    // Each call takes a number of its own. If refresh is pressed while load 1 waits, load 2 raises
    // generation_ to 2, and load 1 finds 1 != 2 on its return and leaves without writing.
    const int generation = ++generation_;
    loading_ = true;
    error_.reset();
    render();
    BankMovementsService::Query q;
    q.bankId = bankId_;
    q.organizationBankId = organizationBankId_;
    q.todayOnly = todayOnly_;
    q.limit = kRowLimit;
    std::optional<BankMovementsService::Page> page;
    // The failure is carried out of the handler as text and handled below, after the staleness
    // check, so a late error of an older load can't replace a newer result.
    QString failure;
    try {
        page = co_await BankMovementsService::load(q);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // self is tested first: generation_ is a member, and reading it after the screen has been
    // destroyed would touch freed memory.
    if (!self || generation != generation_)
        co_return;
    if (page) {
        // One row more than shown was asked for: it tells that older rows exist.
        truncated_ = page->entries.size() > kRowLimit;
        // 1001 rows set truncated_ and are cut to 1000; exactly 1000 leave it false and stay as
        // they are.
        if (truncated_)
            page->entries.resize(kRowLimit);
        entries_ = std::move(page->entries);
        // The sums are taken from the page and not added up from entries_, so cutting the rows
        // does not change them.
        totalIn_ = page->totalIn;
        totalOut_ = page->totalOut;
    } else {
        // The rows and sums of an earlier load stay in the members, but render() tests error_
        // before it reaches them. The next _load() clears error_.
        error_ = failure;
    }
    loading_ = false;
    render();
}

QWidget *BankTransactionsScreen::_emptyState()
{
    AppEmptyState::Args a;
    a.illustration = AppEmptyIllustrations::receipt();
    a.title = todayOnly_ ? tx(u"لا توجد حركات على هذا البنك اليوم", u"No movements on this bank today", u"Bu bankada bugün hareket yok")
                         : tx(u"لا توجد حركات على هذا البنك", u"No movements on this bank", u"Bu bankada hareket yok");
    // Built without a parent; the layout it is added to in render() gives it one, and so an owner.
    auto *empty = new AppEmptyState(a);
    empty->setObjectName(QStringLiteral("movementsEmpty"));
    return empty;
}

void BankTransactionsScreen::render()
{
    // The old content goes as one piece with all its children. hide() takes it off the screen now,
    // and deleteLater() lets a handler that is still running inside it finish.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // The old list is a child of the content just given up, so the pointer is cleared first; it
    // stays null in the loading, error and empty states, and list() callers must expect that.
    list_ = nullptr;
    content_ = new QWidget(this);
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(content_, 1);
    // The order of the tests matters: loading hides any earlier rows, an error comes next, and
    // only then are the totals and rows drawn.
    if (loading_) {
        auto *wait = new CustomLoadingWidget(40, QColor(), content_);
        wait->setObjectName(QStringLiteral("movementsLoading"));
        column->addWidget(wait, 1, Qt::AlignCenter);
        return;
    }
    if (error_) {
        auto *err = paymentStyledLabel(tx(u"تعذر التحميل: ", u"Could not load: ", u"Yüklenemedi: ") + *error_,
                           TextStyle{outColor(), 14, 500}, content_, QStringLiteral("movementsError"));
        err->setWordWrap(true);
        err->setAlignment(Qt::AlignCenter);
        column->addWidget(err, 1, Qt::AlignCenter);
        return;
    }
    // The summary stands above the empty state too, so a bank without rows still shows its totals.
    column->addWidget(new _SummaryBar(totalIn_ - totalOut_, totalIn_, totalOut_, content_));
    if (truncated_)
        column->addWidget(new _TruncatedNotice(kRowLimit, content_));
    auto *rule = new QFrame(content_);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    if (entries_.isEmpty()) {
        column->addWidget(_emptyState(), 1); // the empty state stands behind the first-sync gate itself
        return;
    }
    // Tiles are built a page at a time as the list is scrolled, from the rows already loaded.
    InfinitePaginatedListView::Args a;
    a.pageSize = 50;
    // The builder holds its own list, which shares its data with entries_ until one of them
    // changes. Tiles built later thus still match this render, even if a new load has replaced
    // entries_ meanwhile.
    const QList<LedgerEntryModel> entries = entries_;
    const int size = int(entries.size());
    a.fetchPage = [size](int offset, int limit) { return inMemoryPage(offset, limit, size); };
    const bool todayOnly = todayOnly_;
    // Each item is a row's position, not the row itself. value() returns a default entry for a
    // position out of range, where at() would assert.
    a.itemBuilder = [entries, todayOnly](const QVariant &item, int) -> QWidget * {
        return new _TransactionTile(entries.value(item.toInt()), todayOnly);
    };
    list_ = new InfinitePaginatedListView(a, content_);
    list_->setObjectName(QStringLiteral("movementsList"));
    column->addWidget(list_, 1);
}
