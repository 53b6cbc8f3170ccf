/*
 * Builds a page of cashbox surpluses and shortages: a net card, period and wallet filters, totals
 * per wallet and a log whose rows open the count behind them. A filter handler stores its choice
 * in the screen's fields and starts _load(), which turns those fields into SQL conditions, reads
 * the ledger as one grid and folds it into rows and totals. render() then draws whatever the
 * fields hold, so state must be set before it is called. Loads may overlap; a generation counter
 * decides which answer is applied. The log is a single list view whose model, delegate and size
 * hint share one row-height rule.
 */
#include "views/financial_department/screens/profit_loss/profit_loss_screen.h"

#include "core/localization/retranslate_in_place.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/free_on_pool.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/layout_clear.h"
#include "services/money/cashbox_counts_service.h"
#include "services/money/money_db.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_detail_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QEvent>
#include <QAbstractListModel>
#include <QFrame>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
using _DatePreset = ProfitLossScreen::_DatePreset;
// The real minus sign, not a hyphen. It is put in front of text by hand, so a signed net goes
// through std::abs first; otherwise a second sign would appear.
const QString kMinus = QStringLiteral("\u2212");
const QString kCurrency = QStringLiteral("₪");
const QColor kRed = QColor::fromRgba(0xFFF75555);

// A function rather than a constant like kRed, because the shade depends on the dark mode setting
// at the moment of the call.
QColor green()
{
    return QColor::fromRgba(isDarkMode() ? 0xFF9DD37A : 0xFF49680C);
}

QString two(double v)
{
    return QString::number(v, 'f', 2);
}

QLabel *text(const QString &t, int px, bool bold, QColor color, QWidget *parent, const QString &name = {})
{
    return FinanceKit::label(t, px, bold ? QFont::Bold : QFont::Normal, color, parent, name);
}

// Runs diagonally from the top left to the bottom right corner. QColor::name() gives #rrggbb, so
// an alpha value in either colour is dropped.
QString gradientCss(QColor a, QColor b)
{
    return QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2)").arg(a.name(), b.name());
}

// A total as a chip of the summary card: "+" or "−" once the amount is at least 0.005.
QWidget *_Pill(const QString &label, double amount, const QString &currency, bool positive, QWidget *parent, const QString &name)
{
    auto *pill = new QFrame(parent);
    pill->setObjectName(name);
    // The #name selector keeps the translucent background on the pill itself, while the QLabel
    // rule reaches the two labels inside it. The object name is therefore part of the styling and
    // has to work as a style sheet id.
    pill->setStyleSheet(QStringLiteral("#%1{background:rgba(255,255,255,0.18);border-radius:12px;} QLabel{color:white;}").arg(name));
    auto *column = new QVBoxLayout(pill);
    column->addWidget(text(label, 11, false, QColor(), pill));
    // An amount too small to show gets no sign: 0.004 prints as 0.00, not +0.00. The 1e-9 slack
    // lets a sum that floating point left a hair under 0.005 still count as reaching it.
    const QString sign = std::abs(amount) >= 0.005 - 1e-9 ? (positive ? QStringLiteral("+") : kMinus) : QString();
    column->addWidget(text(sign + two(amount) + QLatin1Char(' ') + currency, 15, true, QColor(), pill, name + QStringLiteral("_amount")));
    return pill;
}

// The caller decides nonNegative and passes it beside net, so the gradient and the minus sign
// follow the flag and not the number. With net = -0.004 and the flag true, the card is green and
// carries no minus.
QWidget *_SummaryCard(double net, double over, double shortage, const QString &currency, bool nonNegative, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("pnl_summary"));
    card->setProperty("nonNegative", nonNegative);
    const QString bg = nonNegative ? gradientCss(green(), QColor::fromRgba(0xFF07BD74)) : gradientCss(kRed, QColor::fromRgba(0xFFF4A261));
    card->setStyleSheet(QStringLiteral("#pnl_summary{background:%1;border-radius:16px;} QLabel{color:white;}").arg(bg));
    auto *column = new QVBoxLayout(card);
    column->addWidget(text(QStringLiteral("الصافي"), 13, false, QColor(), card));
    const QString amount = (nonNegative ? QString() : kMinus) + CurrencyHelper::formatAmount(std::abs(net), false, false) + QLatin1Char(' ') + currency;
    column->addWidget(text(amount, 26, true, QColor(), card, QStringLiteral("pnl_net")));
    auto *pills = new QHBoxLayout;
    pills->addWidget(_Pill(QStringLiteral("إجمالي الفائض"), over, currency, true, card, QStringLiteral("pnl_pill_over")), 1);
    pills->addWidget(_Pill(QStringLiteral("إجمالي العجز"), shortage, currency, false, card, QStringLiteral("pnl_pill_short")), 1);
    column->addLayout(pills);
    return card;
}

// The look is fixed from `selected` when the chip is made, and the style sheet has no rule for the
// checked state. A click alone does not recolour it; the new selection shows once render() has
// made the chips again.
QPushButton *_FilterChip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent, const QString &name)
{
    auto *chip = new QPushButton(label, parent);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;border-radius:14px;padding:6px 14px;}")
                                       .arg(green().name())
                                 : QStringLiteral("QPushButton{border:1px solid %1;border-radius:14px;padding:6px 14px;}")
                                       .arg(ColorsManager::grayLight300().name()));
    // The chip is also the context object, so the connection ends with it, and onTap is held by
    // value because the parameter is gone by the time of a click.
    QObject::connect(chip, &QPushButton::clicked, chip, [onTap] { onTap(); });
    return chip;
}

QString walletLine(const _WalletTotals &w)
{
    return (w.isBank ? QStringLiteral("🏦 ") : QStringLiteral("💵 ")) + w.label;
}

// Draws a row per wallet in the order given: surplus, shortage and a badge with the difference.
// Surplus 50 and shortage 80 give a net of -30, shown as a red badge reading −30.00 and the
// currency.
QWidget *_PerWalletBreakdown(const QList<_WalletTotals> &wallets, const QString &currency, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("pnl_per_wallet"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    column->addWidget(text(QStringLiteral("حسب المحفظة"), 14, true, QColor(), card));
    for (int i = 0; i < wallets.size(); ++i) {
        const _WalletTotals &w = wallets.at(i);
        auto *row = new QHBoxLayout;
        row->addWidget(text(walletLine(w), 13, false, QColor(), card), 1);
        row->addWidget(text(QStringLiteral("+") + two(w.overTotal), 13, false, green(), card));
        row->addWidget(text(kMinus + two(w.shortTotal), 13, false, kRed, card));
        const double net = w.overTotal - w.shortTotal;
        const bool nonNegative = net >= 0;
        auto *badge = text((nonNegative ? QStringLiteral("+") : kMinus) + two(std::abs(net)) + QLatin1Char(' ') + currency, 12, true,
                           nonNegative ? green() : kRed, card, QStringLiteral("pnl_wallet_badge_%1").arg(i));
        // The badge background is the text colour at 12% opacity. The channels are written out one
        // by one because name() would give no alpha.
        const QColor tint = nonNegative ? green() : kRed;
        badge->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,0.12);border-radius:8px;padding:2px 8px;")
                                 .arg(tint.red())
                                 .arg(tint.green())
                                 .arg(tint.blue()));
        row->addWidget(badge);
        column->addLayout(row);
    }
    return card;
}

// The log rows, painted by one delegate: thousands of rows cost no widget each.
class LogModel : public QAbstractListModel {
public:
    // Takes the rows by value and moves them in, so a caller passing its own list keeps it.
    explicit LogModel(QList<_PnlRow> rows, QObject *parent) : QAbstractListModel(parent), rows_(std::move(rows))
    {
        // Sums over the member rows_, since the parameter has just been moved from and can no
        // longer be relied on.
        for (const _PnlRow &r : rows_)
            totalHeight_ += rowHeight(r);
    }
    // Hands the list to the pool, as releasing the strings of thousands of rows here would hold up
    // the thread that destroys the view.
    ~LogModel() override { freeOnPool(std::move(rows_)); }
    // A row's height: two lines, or three with a note.
    static int rowHeight(const _PnlRow &r) { return r.note ? 86 : 64; }
    int totalHeight() const { return totalHeight_; }
    // A flat list: a valid parent is a row, and rows have no children, so the answer for it must
    // be 0.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    // Serves the wallet title and the source id to users of the generic model interface. The
    // delegate does not go through here; it reads the whole struct with row().
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const _PnlRow &r = rows_.at(index.row());
        if (role == Qt::DisplayRole)
            return r.isBank ? QStringLiteral("🏦 ") + r.bankTitle : QStringLiteral("💵 كاش");
        if (role == Qt::UserRole)
            return r.sourceId;
        return {};
    }
    // Unlike data(), this makes no range check, so the index must come from this model. The
    // reference is valid as long as the model lives.
    const _PnlRow &row(int i) const { return rows_.at(i); }

private:
    QList<_PnlRow> rows_;
    int totalHeight_ = 0;
};

// Paints a log row straight from its struct. Both overrides cast index.model() to LogModel without
// a check, so the delegate must sit on a view that uses LogModel directly, with no proxy model
// between them.
class _LogRow : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The texts of one row, as painted.
    static QStringList lines(const _PnlRow &r)
    {
        // The order matters to paint(), which styles by position: 0 is the bold title, 1 the
        // person and time, 2 the italic note. A line inserted in between would shift those styles
        // and also needs a larger rowHeight().
        QStringList out;
        out << (r.isBank ? QStringLiteral("🏦 ") + r.bankTitle : QStringLiteral("💵 كاش"));
        out << QStringLiteral("👤 ") + r.actorName + QStringLiteral("  ") + r.occurredAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (r.note)
            out << *r.note;
        return out;
    }
    static QString amountText(const _PnlRow &r)
    {
        const QString sign = std::abs(r.amount) >= 0.005 - 1e-9 ? (r.isOver ? QStringLiteral("+") : kMinus) : QString();
        return sign + CurrencyHelper::formatAmount(r.amount);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const LogModel *>(index.model());
        // The height has to be the same rowHeight() that LogModel sums; if the two differed, the
        // list would end up cut off or with blank space below the last row.
        return QSize(300, LogModel::rowHeight(model->row(index.row())));
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const LogModel *>(index.model());
        const _PnlRow &r = model->row(index.row());
        const QColor tone = r.isOver ? green() : kRed;
        p->save();
        // Leaves 3 pixels above and below, so neighbouring rows sit 6 apart. With the inner
        // margins of 6, a 64 pixel row keeps 64 - 6 - 12 = 46 for two 22 pixel lines, and an 86
        // pixel row keeps 68 for three.
        const QRect box = option.rect.adjusted(0, 3, 0, -3);
        p->fillRect(box, ColorsManager::white());
        const bool rtl = option.direction == Qt::RightToLeft;
        // The coloured bar stands on the leading edge. QRect::right() is the last pixel inside the
        // rectangle, so for a box covering 0 to 299 the bar starts at 296 and its 4 pixels end
        // exactly at 299.
        const QRect bar = rtl ? QRect(box.right() - 3, box.top(), 4, box.height()) : QRect(box.left(), box.top(), 4, box.height());
        p->fillRect(bar, tone);
        const QRect inner = box.adjusted(14, 6, -14, -6);
        const QStringList ls = lines(r);
        QFont f = option.font;
        f.setPixelSize(13);
        f.setBold(true);
        const int amountWidth = 130;
        // The text gets what remains after the fixed amount column, which lies on the trailing
        // side: the left in right-to-left layout, the right otherwise. Keeping the two apart stops
        // a long title from running under the amount.
        const QRect texts = rtl ? inner.adjusted(amountWidth, 0, 0, 0) : inner.adjusted(0, 0, -amountWidth, 0);
        const QRect amounts = rtl ? QRect(inner.left(), inner.top(), amountWidth, inner.height())
                                  : QRect(inner.right() - amountWidth, inner.top(), amountWidth, inner.height());
        const Qt::Alignment lead = Qt::AlignLeading | Qt::AlignVCenter;
        const int lineH = 22;
        for (int i = 0; i < ls.size(); ++i) {
            // One QFont serves the whole row, so weight, slant and size are set anew on each turn
            // and nothing carries over from the line before.
            f.setBold(i == 0);
            f.setItalic(i == 2);
            f.setPixelSize(i == 0 ? 13 : 12);
            p->setFont(f);
            p->setPen(i == 0 ? ColorsManager::blackLight900() : ColorsManager::grayLight500());
            const QRect lr(texts.left(), texts.top() + i * lineH, texts.width(), lineH);
            p->drawText(QStyle::visualRect(option.direction, option.rect, lr) == lr ? lr : lr, lead,
                        QFontMetrics(f).elidedText(ls.at(i), Qt::ElideRight, lr.width()));
        }
        // A row with a note leaves the font italic after the loop; without this reset its amount
        // would be slanted and those of other rows upright.
        f.setItalic(false);
        f.setBold(true);
        f.setPixelSize(14);
        p->setFont(f);
        p->setPen(tone);
        p->drawText(QRect(amounts.left(), amounts.top(), amounts.width(), 26), Qt::AlignTrailing | Qt::AlignVCenter, amountText(r));
        f.setBold(false);
        f.setPixelSize(12);
        p->setFont(f);
        p->drawText(QRect(amounts.left(), amounts.top() + 26, amounts.width(), 20), Qt::AlignTrailing | Qt::AlignVCenter,
                    r.isOver ? QStringLiteral("فائض") : QStringLiteral("عجز"));
        // The view uses the same painter for its other rows, so the font and pen set here must not
        // leak out.
        p->restore();
    }
};

// A list view of the log as tall as its rows: the page scrolls, not the list. Its rows never change
// (each load makes a new list), so the model sums their heights once.
class FullHeightList : public QListView {
public:
    using QListView::QListView;
    // Asks for the summed row heights plus 4 pixels: one plain row and one with a note give 64 +
    // 86 + 4 = 154. Before a model is set the sum counts as 0. The cast expects the model to be a
    // LogModel.
    QSize sizeHint() const override
    {
        const auto *log = static_cast<const LogModel *>(model());
        return QSize(QListView::sizeHint().width(), (log ? log->totalHeight() : 0) + 4);
    }
    // Equal to the size hint so that the surrounding layout cannot squeeze the list, which has its
    // scroll bar turned off and would hide its last rows.
    QSize minimumSizeHint() const override { return sizeHint(); }
};
} // namespace

// orgId_ is read before render(), which needs it for the button and the gate. The page is drawn
// once before any data arrive, and the first load starts only with a pharmacy set and access
// allowed; otherwise the gate's panel stays.
ProfitLossScreen::ProfitLossScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfitLossScreen"));
    markArabicInEveryLanguage(this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    orgId_ = SessionContext::organizationId();
    render();
    if (orgId_ && FinanceKit::allowed())
        startDetached(_load(), this);
}

// A listed row is looked up among the rows that name one in ledger_org_reverses (a seek per row), so a
// load never reads the pharmacy's whole ledger.
QString ProfitLossScreen::logSql(const QString &conditions)
{
    // The left joins keep an entry whose bank, user or count row is missing, with a dash for the
    // names. `conditions` is glued on after an existing WHERE clause, so it must be empty or begin
    // with " AND ". Its placeholders come after those of the standing part, an order the
    // parameters have to follow.
    return QStringLiteral(
               "SELECT le.id, le.occurred_at, le.wallet_kind, le.bank_id, le.direction, le.amount, le.source_id, le.is_reversal, "
               "le.reverses_id, COALESCE(b.title, '—') AS bank_title, COALESCE(u.name, '—') AS actor_name, cc.notes AS note "
               "FROM ledger_entries le "
               "LEFT JOIN banks b ON b.id = le.bank_id "
               "LEFT JOIN users u ON u.id = le.user_id "
               "LEFT JOIN cashbox_counts cc ON cc.id = le.source_id "
               "WHERE ")
           + CashboxCountsService::standingAdjustmentsWhere() + conditions + QStringLiteral(" ORDER BY le.occurred_at DESC, le.created_at DESC");
}

// NaN and infinity become 0, because a single such amount would otherwise spread through addition
// into the wallet totals and the net.
double ProfitLossScreen::_asDouble(const QVariant &value)
{
    const double v = RowValues::toDouble(value);
    return std::isfinite(v) ? v : 0.0;
}

// For a single value: it makes a LocalDateTimes that is thrown away afterwards. A loop should pass
// its own to the other overload, so that day offsets worked out once are reused.
QDateTime ProfitLossScreen::_asDate(const QVariant &value)
{
    LocalDateTimes times;
    return _asDate(value, times);
}

QDateTime ProfitLossScreen::_asDate(const QVariant &value, LocalDateTimes &times)
{
    // the clock is read only for a value that does not parse: it costs as much as the parse
    if (std::optional<QDateTime> parsed = times.parse(QStringView(RowValues::toText(value))))
        return *parsed;
    // An entry with an unreadable date still appears, stamped with the current time. Its place in
    // the log does not change, as the order comes from the statement.
    return Clock::now();
}

QCoro::Task<void> ProfitLossScreen::_load()
{
    if (!orgId_)
        co_return;
    // The screen can be closed while the query is awaited; this pointer then turns null, which is
    // checked before a member is touched again.
    QPointer<ProfitLossScreen> self(this);
    // Taken before the first suspension. If a second load starts while this one waits, generation_
    // goes from, say, 4 to 5, and this call, still holding 4, drops its result.
    const quint64 generation = ++generation_;
    loading_ = true;
    error_.reset();
    render();
    QStringList conditions;
    QVariantList params;
    // These values belong to the placeholders in the fixed part of the statement, so they go in
    // first. From here on each condition and its values are added together, which keeps the two
    // lists in step.
    params << CashboxCountsService::standingAdjustmentsParams(*orgId_);
    if (from_) {
        conditions << QStringLiteral("le.occurred_at >= ?");
        params << LocalIso::dayStart(*from_);
    }
    if (to_) {
        conditions << QStringLiteral("le.occurred_at < ?");
        // The end is exclusive and one day on, so the last chosen day counts in full: an end of 31
        // March becomes "before the start of 1 April".
        params << LocalIso::dayStart(to_->addDays(1));
    }
    // Copied so that the answer is later judged by the filter it was queried with. Empty means all
    // wallets, "cash" the cash wallet, and other text is taken as a bank id.
    const std::optional<QString> filter = walletFilter_;
    if (filter == QStringLiteral("cash")) {
        conditions << QStringLiteral("le.wallet_kind = ?");
        params << QStringLiteral("cash");
    } else if (filter) {
        conditions << QStringLiteral("le.wallet_kind = ? AND le.bank_id = ?");
        params << QStringLiteral("bank") << *filter;
    }
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" AND ") + conditions.join(QStringLiteral(" AND "));
    std::optional<QString> failure;
    QList<_PnlRow> rows;
    QList<_WalletTotals> wallets;
    double in = 0, out = 0;
    // Failures are only noted here and shown after the staleness check, so an error from an
    // outdated load cannot replace the page of a newer one.
    try {
        // Read as one grid of cells and each day's offset from UTC worked out once: the log holds
        // thousands of rows, and a map per row or a full local-time conversion per date costs more
        // than the statement itself.
        syncdb::RowGrid found = co_await MoneyDb::open().getGrid(logSql(where), params);
        // Columns are found by name, so the select list can be reordered freely, and the lookups
        // are done once before the loop instead of for each row.
        const auto column = [&found](const char *name) { return found.column(QLatin1String(name)); };
        const int amountAt = column("amount"), directionAt = column("direction"), walletAt = column("wallet_kind"),
                  bankTitleAt = column("bank_title"), bankIdAt = column("bank_id"), occurredAt = column("occurred_at"),
                  sourceAt = column("source_id"), actorAt = column("actor_name"), noteAt = column("note");
        LocalDateTimes times;
        const qsizetype count = found.rowCount();
        rows.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            _PnlRow r;
            r.amount = _asDouble(found.at(i, amountAt));
            r.isOver = RowValues::toText(found.at(i, directionAt)) == QLatin1String("in");
            r.isBank = RowValues::toText(found.at(i, walletAt)) == QLatin1String("bank");
            r.bankTitle = RowValues::toText(found.at(i, bankTitleAt));
            const std::optional<QString> bankId = RowValues::toOptionalText(found.at(i, bankIdAt));
            // The key groups entries into wallets and doubles as the filter value of the wallet
            // chip. Bank entries without an id share one key, so they add up in one line.
            const QString key = !r.isBank ? QStringLiteral("cash") : bankId.value_or(QStringLiteral("_unknown_bank_"));
            (r.isOver ? in : out) += r.amount;
            // A linear search that keeps wallets in order of first appearance; the label is taken
            // from the first row seen for a key. The list has one element per wallet, not per
            // entry, so it stays short.
            auto it = std::find_if(wallets.begin(), wallets.end(), [&key](const _WalletTotals &w) { return w.key == key; });
            if (it == wallets.end()) {
                wallets << _WalletTotals{key, r.isBank ? r.bankTitle : QStringLiteral("كاش"), r.isBank, 0, 0};
                // Appending may move the list's storage and leave the old iterator dangling, so it
                // is taken again before the total is added.
                it = wallets.end() - 1;
            }
            (r.isOver ? it->overTotal : it->shortTotal) += r.amount;
            r.occurredAt = _asDate(found.at(i, occurredAt), times);
            r.sourceId = RowValues::toText(found.at(i, sourceAt));
            r.actorName = RowValues::toText(found.at(i, actorAt));
            // A note of blanks alone counts as none; otherwise the row would be given the taller
            // three-line height with an empty line in it.
            const QString note = RowValues::toText(found.at(i, noteAt)).trimmed();
            if (!note.isEmpty())
                r.note = note;
            rows << r;
        }
        // the cells the rows do not share are freed off the UI thread, as the rows are once their list goes
        freeOnPool(std::move(found.cells));
        // Puts cash before the banks, and banks in order of their titles, so the chips and the
        // breakdown do not change order with the newest entry.
        std::sort(wallets.begin(), wallets.end(), [](const _WalletTotals &a, const _WalletTotals &b) {
            if (a.isBank != b.isBank)
                return !a.isBank;
            return a.label < b.label;
        });
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // only the newest load is applied: an older answer arriving late is dropped
    if (!self || generation != generation_)
        co_return;
    loading_ = false;
    if (failure) {
        // Rows and totals of the last good load are left alone; render() shows the error in their
        // place until a new load clears it.
        error_ = failure;
        render();
        co_return;
    }
    rows_ = rows;
    wallets_ = wallets;
    // A filtered load finds only the chosen wallet, so the list of choices is refreshed by
    // unfiltered loads alone. If one finds cash and two banks, picking cash shrinks wallets_ to
    // one entry while offered_ still holds three for the chips.
    if (!filter)
        offered_ = wallets;
    totalIn_ = in;
    totalOut_ = out;
    render();
}

// Turns a preset into dates, both ends included, and reloads. The wallet filter is left as it is,
// so the two filters combine.
void ProfitLossScreen::_applyPreset(_DatePreset preset)
{
    // A custom range has no dates to derive here; _pickCustomRange() sets them from the picker.
    if (preset == _DatePreset::custom)
        return;
    const QDate today = Clock::now().date();
    std::optional<QDate> from, to;
    switch (preset) {
    case _DatePreset::today:
        from = today;
        to = today;
        break;
    case _DatePreset::thisMonth:
        from = QDate(today.year(), today.month(), 1);
        // The last day is found by going to the first of the next month and one day back, which
        // copes with differing month lengths: 1 February 2024 gives 1 March, then 29 February.
        to = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
        break;
    case _DatePreset::thisYear:
        from = QDate(today.year(), 1, 1);
        to = QDate(today.year(), 12, 31);
        break;
    // The preset for all time ends here with both dates empty, and _load() then adds no date
    // condition.
    default:
        break;
    }
    preset_ = preset;
    from_ = from;
    to_ = to;
    render();
    startDetached(_load(), this);
}

QCoro::Task<void> ProfitLossScreen::_pickCustomRange()
{
    QPointer<ProfitLossScreen> self(this);
    std::optional<DateRange> initial;
    // The picker opens on the current range only when both ends are known; after the all-time
    // preset it gets no initial range.
    if (from_ && to_)
        initial = DateRange{*from_, *to_};
    const QDate last = Clock::now().addSecs(24 * 3600).date();
    const std::optional<DateRange> picked = co_await showDateRangePicker(this, QDate(2020, 1, 1), last, initial);
    // A dismissed picker changes nothing: preset, dates and loaded rows stay. The pointer is
    // tested first, as the page may have gone while the dialog was open.
    if (!self || !picked)
        co_return;
    preset_ = _DatePreset::custom;
    from_ = picked->start;
    to_ = picked->end;
    render();
    co_await _load();
}

void ProfitLossScreen::_setWalletFilter(std::optional<QString> key)
{
    // Stored before _load() is started, since that call reads the field to build its condition.
    walletFilter_ = std::move(key);
    render();
    startDetached(_load(), this);
}

QCoro::Task<void> ProfitLossScreen::_openVarianceFlow()
{
    if (!orgId_)
        co_return;
    // Asked again at the click, although render() draws the button only with this permission: the
    // rights may have changed since the page was drawn.
    if (!CashboxAccess::hasPermission(QStringLiteral("cashbox_variance"))) {
        FinanceKit::deniedSnack(this);
        co_return;
    }
    QPointer<ProfitLossScreen> self(this);
    co_await NavigationRoutes::jump(new CashboxJardScreen(true));
    // Reloads after the jump, so that adjustments recorded in the meantime show up under the
    // filters still in force.
    if (self)
        co_await _load();
}

void ProfitLossScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && bodyColumn_) {
        // Forgetting the column makes render() rebuild the whole frame, which is needed because
        // the button's text is translated there. The old widgets are cleared through outer_, and
        // the data already loaded are drawn again without a query. A change arriving before the
        // first frame exists is ignored.
        bodyColumn_ = nullptr;
        render();
    }
    QWidget::changeEvent(event);
}

void ProfitLossScreen::render()
{
    // The page frame (title, header and the floating button) stays while only the body changes; it is
    // made again when the button comes or goes.
    const bool wantFab = orgId_ && CashboxAccess::hasPermission(QStringLiteral("cashbox_variance")) && FinanceKit::allowed();
    if (!bodyColumn_ || wantFab != pageHasFab_) {
        // Clears the old frame together with the body inside it, so bodyColumn_ must be given its
        // new layout below before it is used again.
        clearLayout(outer_);
        QPushButton *fab = nullptr;
        if (wantFab) {
            fab = new QPushButton(QStringLiteral("+ ") + tx(u"تسجيل فائض / عجز", u"Record Over / Short", u"Fazla / Açık Kaydı"));
            fab->setObjectName(QStringLiteral("pnl_record"));
            connect(fab, &QPushButton::clicked, this, [this] { startDetached(_openVarianceFlow(), this); });
        }
        auto *host = new QWidget;
        bodyColumn_ = new QVBoxLayout(host);
        bodyColumn_->setContentsMargins(0, 0, 0, 0);
        pageHasFab_ = wantFab;
        outer_->addWidget(FinanceKit::page(QStringLiteral("فائض وعجز"), host, fab));
    } else {
        clearLayout(bodyColumn_);
    }
    // A non-null result takes the place of the normal body; null lets the error or the figures
    // through. The gate comes first, so while it returns a panel no amounts are built.
    QWidget *body = FinanceKit::gateBody(QStringLiteral("pnl"), orgId_.has_value(), loading_);
    if (!body && error_) {
        body = FinanceKit::centred(QStringLiteral("تعذر التحميل: ") + *error_, nullptr, QStringLiteral("pnl_error"));
    } else if (!body) {
        QVBoxLayout *column = nullptr;
        QScrollArea *scroll = CashboxWidgets::scrollingColumn(nullptr, &column);
        QWidget *content = scroll->widget();
        const double net = totalIn_ - totalOut_;
        // The net counts as not negative down to -0.005, so rounding dust such as -0.004 left by
        // summing does not turn the card red.
        column->addWidget(_SummaryCard(net, totalIn_, totalOut_, kCurrency, net >= -0.005, content));
        // the filter bar
        column->addWidget(text(QStringLiteral("الفترة"), 13, true, QColor(), content));
        auto *presets = new QHBoxLayout;
        const QList<std::pair<_DatePreset, QString>> chips{{_DatePreset::all, QStringLiteral("الكل")},
                                                          {_DatePreset::today, QStringLiteral("اليوم")},
                                                          {_DatePreset::thisMonth, QStringLiteral("هذا الشهر")},
                                                          {_DatePreset::thisYear, QStringLiteral("هذه السنة")}};
        for (const auto &[preset, label] : chips) {
            // A plain copy for the lambda to capture: capturing a structured binding is not
            // allowed before C++20, and the handler runs long after the loop has ended.
            const _DatePreset p = preset;
            presets->addWidget(_FilterChip(label, preset_ == p, [this, p] { _applyPreset(p); }, content,
                                           QStringLiteral("pnl_preset_%1").arg(int(p))));
        }
        const QString customLabel = preset_ == _DatePreset::custom && from_ && to_
                                        ? from_->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" \u2190 ") +
                                              to_->toString(QStringLiteral("yyyy-MM-dd"))
                                        : QStringLiteral("مخصص\u2026");
        presets->addWidget(_FilterChip(customLabel, preset_ == _DatePreset::custom, [this] { startDetached(_pickCustomRange(), this); },
                                       content, QStringLiteral("pnl_preset_custom")));
        presets->addStretch(1);
        column->addLayout(presets);
        // With a filter set, wallets_ holds at most the chosen wallet, so the chips come from the
        // last unfiltered load and the user can switch directly to another one.
        const QList<_WalletTotals> &offer = walletFilter_ ? offered_ : wallets_;
        // With fewer than two wallets there is nothing to choose between, so the row is left out.
        if (offer.size() >= 2) {
            column->addWidget(text(QStringLiteral("المحفظة"), 13, true, QColor(), content));
            auto *walletRow = new QHBoxLayout;
            walletRow->addWidget(_FilterChip(QStringLiteral("الكل"), !walletFilter_, [this] { _setWalletFilter(std::nullopt); }, content,
                                             QStringLiteral("pnl_wallet_all")));
            for (const _WalletTotals &w : offer) {
                // Copied for the handler, because `w` refers into a list that the next load
                // replaces.
                const QString key = w.key;
                walletRow->addWidget(_FilterChip(walletLine(w), walletFilter_ == key, [this, key] { _setWalletFilter(key); }, content,
                                                 QStringLiteral("pnl_wallet_") + key));
            }
            walletRow->addStretch(1);
            column->addLayout(walletRow);
        }
        // Reads wallets_ and not the offered list, so the breakdown disappears while a single
        // wallet is selected; the summary card already shows that wallet's figures.
        if (wallets_.size() >= 2)
            column->addWidget(_PerWalletBreakdown(wallets_, kCurrency, content));
        column->addWidget(text(QStringLiteral("السجل"), 14, true, QColor(), content));
        if (rows_.isEmpty()) {
            auto *none = text(QStringLiteral("—"), 14, false, QColor(), content, QStringLiteral("pnl_empty"));
            none->setAlignment(Qt::AlignCenter);
            column->addWidget(none);
        } else {
            auto *list = new FullHeightList(content);
            list->setObjectName(QStringLiteral("pnl_log"));
            list->setFrameShape(QFrame::NoFrame);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setUniformItemSizes(false);
            // its height is known from the model, so the rows are laid out a hundred a turn: the first
            // ones show at once, thousands never hold the page up
            list->setLayoutMode(QListView::Batched);
            list->setBatchSize(100);
            // The model is a child of the list and goes with it when the body is cleared. It holds
            // its own QList handle, so a later assignment to rows_ does not disturb the rows on
            // show.
            auto *model = new LogModel(rows_, list);
            list->setModel(model);
            list->setItemDelegate(new _LogRow(list));
            connect(list, &QListView::clicked, this, [model](const QModelIndex &index) {
                const QString sourceId = model->row(index.row()).sourceId;
                // Entries without a source have no count to open, so a click on them does nothing.
                // The id is passed to the coroutine as a parameter, which is copied into its
                // frame; a capture would die with the temporary lambda while the jump is still
                // waiting.
                if (!sourceId.isEmpty())
                    startDetached([](QString id) -> QCoro::Task<void> { co_await NavigationRoutes::jump(new CashboxJardDetailScreen(id)); }(sourceId));
            });
            column->addWidget(list);
        }
        // Takes up the spare height, so a short page stays packed at the top instead of spreading
        // its parts out.
        column->addStretch(1);
        body = scroll;
    }
    bodyColumn_->addWidget(body);
}
