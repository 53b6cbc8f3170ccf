/*
 * Shows the money movements of the current organization, filtered by period and wallet, with their
 * sums and an export menu. Choosing a chip changes the range or wallet held in the screen and
 * starts _load(), which queries rows, banks and totals, stores them together and calls render();
 * render() discards the page and builds it anew from that state. Loads can overlap, so a
 * generation counter lets the latest one win. Export reads the same stored entries and sums
 * through exportPlan(), so a document matches what was last loaded.
 */
#include "views/financial_department/screens/general_log/general_log_screen.h"

#include "core/localization/retranslate_in_place.h"
#include "views/reports/widgets/export_notice.h"

#include "core/helper/currency_helper.h"
#include "core/helper/ledger_kind_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/period_filter_dialog.h"
#include "core/widgets/pos_compact_table.h"
#include "services/money/money_db.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/screens/general_log/general_log_export.h"
#include "views/financial_department/screens/general_log/ledger_movement_detail.h"
#include "views/payment/widgets/payment_details_sheet.h"
#include "views/reports/widgets/report_export_menu_button.h"
#include "views/shell/desktop_layout.h"

#include <QCoroFuture>
#include <QEvent>
#include <QFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

namespace {
const QString kTitle = QStringLiteral("حركة الصندوق");
const QString kCashLabel = QStringLiteral("💵 كاش");
const QString kCash = QStringLiteral("كاش");
const QString kBankPrefix = QStringLiteral("🏦 ");
const QColor kRed = QColor::fromRgb(0xF7, 0x55, 0x55);
// U+2212, the typographic minus for amounts on the screen; the exported texts build their sign
// separately in GeneralLogExport.
const QString kMinus = QString(QChar(0x2212));

QColor green()
{
    return ColorsManager::successGreenLight800();
}

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString dateText(const QDateTime &at)
{
    return formatPaymentDate(at);
}

QString signFor(bool isIn, double amount)
{
    // An amount that rounds to 0.00 gets no sign, so neither "+0.00" nor a negative zero appears.
    if (std::fabs(amount) < 0.005)
        return QString();
    return isIn ? QStringLiteral("+") : kMinus;
}

// The result is in local time, the time spec QDateTime takes when none is given.
QDateTime midnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Text lines of a row tile, by role.
enum TileRole { Line1 = Qt::UserRole + 1, Line2, Line3, AmountText, IsIn, HasSource, BadgeColor };

// Draws the row tiles as they scroll into view.
class LogTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Line3 is set just for entries that have a balance; the taller tile makes room for it.
        // paint() places its lines by the same test, so the two must change together.
        return {200, index.data(Line3).toString().isEmpty() ? 64 : 84};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view hands one painter to successive tiles, so the pen, brush, font and render hint
        // changed below are put back by the restore() at the end.
        p->save();
        const QRect r = option.rect.adjusted(8, 4, -8, -4);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QColor accent = index.data(IsIn).toBool() ? green() : kRed;
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(ColorsManager::grayLight300());
        p->setBrush(option.state & QStyle::State_MouseOver ? ColorsManager::grayScaleLight100() : ColorsManager::white());
        p->drawRoundedRect(r, 10, 10);
        // The coloured strip marks the leading edge, which is the right one in a right-to-left
        // layout.
        const QRect strip = rtl ? QRect(r.right() - 4, r.top() + 6, 4, r.height() - 12) : QRect(r.left(), r.top() + 6, 4, r.height() - 12);
        p->fillRect(strip, accent);
        const QRect text = r.adjusted(14, 6, -14, -6);
        QFont f = option.font;
        f.setPixelSize(13);
        p->setFont(f);
        const QFontMetrics fm(f);
        const int amountWidth = fm.horizontalAdvance(index.data(AmountText).toString()) + 8;
        // Both rectangles are worked out as if left to right, amount on the right, and visualRect
        // mirrors them within the text area. With a text width of 300 and an amount width of 60,
        // the lines get 300 - 60 - 8 = 232, leaving a gap of 8 between them in either direction.
        const QRect amountRect = QStyle::visualRect(option.direction, text, QRect(text.right() - amountWidth, text.top(), amountWidth, text.height()));
        const QRect lines = QStyle::visualRect(option.direction, text, QRect(text.left(), text.top(), text.width() - amountWidth - 8, text.height()));
        const Qt::Alignment lead = Qt::AlignLeading | Qt::AlignTop;
        // The model holds the colour as a packed RGBA number, written with rgba() in _list(), so
        // it has to be unpacked with fromRgba to keep its alpha.
        p->setPen(QColor::fromRgba(index.data(BadgeColor).toUInt()));
        QFont bold = f;
        bold.setBold(true);
        p->setFont(bold);
        p->drawText(lines, lead, index.data(Line1).toString());
        p->setFont(f);
        p->setPen(option.palette.color(QPalette::Text));
        // The second line may wrap, so it is elided at twice the available width, about two lines
        // of text, and not at one.
        p->drawText(lines.adjusted(0, fm.lineSpacing() + 4, 0, 0), lead | Qt::TextWordWrap,
                    fm.elidedText(index.data(Line2).toString(), Qt::ElideRight, lines.width() * 2));
        const QString line3 = index.data(Line3).toString();
        if (!line3.isEmpty()) {
            p->setPen(ColorsManager::grayLight500());
            p->drawText(lines.adjusted(0, 2 * fm.lineSpacing() + 10, 0, 0), lead, fm.elidedText(line3, Qt::ElideRight, lines.width()));
        }
        p->setPen(accent);
        p->setFont(bold);
        p->drawText(amountRect, Qt::AlignTrailing | Qt::AlignTop, index.data(AmountText).toString());
        // The mark shares the amount's rectangle but is aligned to its bottom: a page when the
        // movement has a source, a chevron otherwise.
        p->setPen(ColorsManager::grayLight500());
        p->drawText(amountRect, Qt::AlignTrailing | Qt::AlignBottom, index.data(HasSource).toBool() ? QStringLiteral("📄") : QStringLiteral("›"));
        p->restore();
    }
};
} // namespace

// Undoes the movement on the balance that followed it. With 120 after a movement of 50, the
// balance before was 70 for "in" and 170 for any other direction. Without a balance after, there
// is nothing to work back from and the result is empty.
std::optional<double> _LogEntry::balanceBefore() const
{
    if (!balanceAfter)
        return std::nullopt;
    return direction == QLatin1String("in") ? *balanceAfter - amount : *balanceAfter + amount;
}

// _load() runs this on a worker thread, so it must stay free of widgets and of the screen's
// members.
_LogEntry _LogEntry::fromRow(const QVariantMap &row)
{
    _LogEntry e;
    e.id = RowValues::toText(row.value(QStringLiteral("id")));
    // A time that cannot be parsed becomes the current time, so the movement is still listed.
    e.occurredAt = RowValues::parseIsoLocalValue(row.value(QStringLiteral("occurred_at"))).value_or(Clock::now());
    e.kind = RowValues::toText(row.value(QStringLiteral("kind")));
    e.walletKind = RowValues::toText(row.value(QStringLiteral("wallet_kind")));
    const QVariant title = row.value(QStringLiteral("bank_title"));
    // The dash stands in for a null title and is what the table, the tiles and the export show as
    // the wallet's name when the movement is not cash.
    e.bankTitle = RowValues::isNull(title) ? QStringLiteral("—") : RowValues::toText(title);
    e.direction = RowValues::toText(row.value(QStringLiteral("direction")));
    e.amount = RowValues::toDouble(row.value(QStringLiteral("amount")));
    e.description = RowValues::toText(row.value(QStringLiteral("description"))).trimmed();
    e.hasSource = !RowValues::toText(row.value(QStringLiteral("source_type"))).trimmed().isEmpty();
    const QVariant balance = row.value(QStringLiteral("balance_after"));
    // A null balance stays empty instead of becoming 0, because the two are shown differently: a
    // dash in the table and no third line in a tile, against a real zero balance.
    if (!RowValues::isNull(balance))
        e.balanceAfter = RowValues::toDouble(balance);
    return e;
}

// Ranges are half-open: from is the first midnight included and to is the midnight after the last
// day. Called at 15:30 on 10 March, this gives 10 March 00:00 to 11 March 00:00.
_DateRange _DateRange::today(const QDateTime &now)
{
    const QDate d = now.date();
    return {_DatePreset::today, midnight(d), midnight(d.addDays(1))};
}

_DateRange _DateRange::week(const QDateTime &now)
{
    const QDate d = now.date();
    // Seven days with today as the last: on 10 March the range runs from 4 March up to, and
    // without, 11 March.
    return {_DatePreset::week, midnight(d.addDays(-6)), midnight(d.addDays(1))};
}

_DateRange _DateRange::month(const QDateTime &now)
{
    const QDate d = now.date();
    // The month so far, not the whole calendar month: on 15 March it covers 1 to 15 March.
    return {_DatePreset::month, midnight(QDate(d.year(), d.month(), 1)), midnight(d.addDays(1))};
}

_DateRange _DateRange::all()
{
    // These bounds just fill the fields. Code that reads the range checks the preset first:
    // filter() sends no dates, exportPlan() puts none in the title, and _pickCustomRange() starts
    // from other ones.
    return {_DatePreset::all, midnight(QDate(1970, 1, 1)), midnight(QDate(2100, 1, 1))};
}

_DateRange _DateRange::custom(const QDate &start, const QDate &end)
{
    // The end day given by the user is included, hence the extra day. Code that shows the end
    // again takes that day off.
    return {_DatePreset::custom, midnight(start), midnight(end.addDays(1))};
}

namespace {
// A balance runs through one wallet's history: with every wallet listed together a row has none, and
// the cell says where to find it.
QVariantMap balanceCell(const _LogEntry &e)
{
    QVariantMap cell{{QStringLiteral("label"), tx(u"الرصيد", u"Balance", u"Bakiye")}};
    if (e.balanceAfter) {
        cell.insert(QStringLiteral("value"), QString::number(*e.balanceAfter, 'f', 2) + QStringLiteral(" ₪"));
        return cell;
    }
    cell.insert(QStringLiteral("value"), QStringLiteral("-"));
    cell.insert(QStringLiteral("tooltip"),
                tx(u"الرصيد يخص محفظة واحدة: اختر الصندوق أو بنكًا لترى رصيد كل حركة",
                   u"A balance belongs to one wallet: choose the cash box or a bank to see the balance after each movement",
                   u"Bakiye tek bir cüzdana aittir: her hareketten sonraki bakiyeyi görmek için kasayı veya bir bankayı seçin"));
    return cell;
}
} // namespace

// The order of the cells is the column order of the desktop table, whose header is made from these
// same labels.
TableRow _ledgerRowCells(const _LogEntry &e)
{
    auto cell = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    const bool isIn = e.direction == QLatin1String("in");
    return {cell(tx(u"التاريخ", u"Date", u"Tarih"), dateText(e.occurredAt)),
            cell(tx(u"المحفظة", u"Wallet", u"Cüzdan"), e.walletKind == QLatin1String("cash") ? kCash : e.bankTitle),
            cell(tx(u"النوع", u"Type", u"Tür"), LedgerKindHelper::badge(e.kind).label),
            cell(tx(u"الوصف", u"Description", u"Açıklama"), e.description),
            cell(tx(u"المبلغ", u"Amount", u"Tutar"),
                 signFor(isIn, e.amount) + QString::number(std::fabs(e.amount), 'f', 2) + QStringLiteral(" ₪")),
            balanceCell(e)};
}

TableRows _ledgerTableData(const QList<_LogEntry> &entries)
{
    // The header row is derived from an entry, so with no entries there is no header either and
    // the table receives nothing.
    if (entries.isEmpty())
        return {};
    TableRows rows;
    rows.reserve(entries.size() + 1);
    // Reusing the first entry's cells keeps the header in step with the rows: each value is
    // replaced by its own label, and that entry is added again as a normal row below.
    TableRow header = _ledgerRowCells(entries.first());
    for (QVariantMap &cell : header)
        cell.insert(QStringLiteral("value"), cell.value(QStringLiteral("label")));
    rows << header;
    for (const _LogEntry &e : entries)
        rows << _ledgerRowCells(e);
    return rows;
}

GeneralLogExportRow _exportRow(const _LogEntry &e)
{
    GeneralLogExportRow r;
    r.occurredAt = e.occurredAt;
    r.wallet = e.walletKind == QLatin1String("cash") ? kCash : e.bankTitle;
    r.kindLabel = LedgerKindHelper::badge(e.kind).label;
    r.description = e.description;
    // The amount is passed on as stored; GeneralLogExport::rows takes its absolute value and sets
    // the sign from this flag.
    r.isIn = e.direction == QLatin1String("in");
    r.amount = e.amount;
    r.balanceBefore = e.balanceBefore();
    r.balanceAfter = e.balanceAfter;
    return r;
}

GeneralLogScreen::Exporter &GeneralLogScreen::exporterForTests()
{
    // One exporter is shared by all screens in the process and is empty at first, which means the
    // real export service is used. Once set, it receives all three formats until it is emptied
    // again.
    static Exporter exporter;
    return exporter;
}

GeneralLogScreen::GeneralLogScreen(QWidget *parent) : QWidget(parent), range_(_DateRange::month(Clock::now()))
{
    setObjectName(QStringLiteral("GeneralLogScreen"));
    markArabicInEveryLanguage(this);
    // The layout has to exist before anything renders, since render() clears and fills it;
    // readRoleGates() tests it for that reason.
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    startOperatorScopedGates(this);
    // Read before the first render, because body() shows the "no pharmacy" text when it is empty.
    // In that case no load is started.
    organizationId_ = MoneyDb::currentOrganizationId();
    render();
    if (organizationId_)
        startDetached(_load(*organizationId_), this);
}

GeneralLogScreen::~GeneralLogScreen()
{
    stopOperatorScopedGates();
}

void GeneralLogScreen::readRoleGates()
{
    const bool can = SessionContext::roleGrants(QStringLiteral("item_reports_export"));
    // An unchanged right returns early, which spares a rebuild of the page and with it the loss of
    // the list's scroll position.
    if (can == canExport_)
        return;
    canExport_ = can;
    if (outer_)
        render();
}

std::optional<QString> GeneralLogScreen::_walletTitle() const
{
    switch (wallet_) {
    case GeneralLogQueries::Wallet::all:
        return std::nullopt;
    case GeneralLogQueries::Wallet::cash:
        return kCash;
    case GeneralLogQueries::Wallet::bank:
        for (const auto &option : bankOptions_)
            if (option.bankId == bankId_)
                return option.bankTitle;
        // The chosen bank may be absent from the options of the last load; the document title then
        // simply has no wallet part.
        return std::nullopt;
    }
    return std::nullopt;
}

GeneralLogQueries::Filter GeneralLogScreen::filter() const
{
    GeneralLogQueries::Filter f;
    f.organizationId = organizationId_.value_or(QString());
    f.wallet = wallet_;
    f.bankId = bankId_;
    // For the "all" preset both dates stay unset, so the query gets no limits instead of the
    // filler years in the range.
    if (range_.preset != _DatePreset::all) {
        f.from = range_.from;
        f.to = range_.to;
    }
    return f;
}

// Loads the entries, bank options and totals for the current filter and swaps them in together.
// Callers start it detached and do not wait, so it may resume after the screen has been destroyed
// or after a newer load has begun; both cases end without touching the screen. When showSpinner is
// false, the page stays as it is until the result arrives.
QCoro::Task<void> GeneralLogScreen::_load(QString organizationId, bool showSpinner)
{
    QPointer<GeneralLogScreen> self(this);
    // Each load takes the next number. If load 1 is still waiting when a chip starts load 2, the
    // member becomes 2, load 1 finds its own 1 outdated and drops its result, whichever query
    // finishes first.
    const int generation = ++loadGeneration_;
    if (showSpinner) {
        loading_ = true;
        error_.reset();
        render();
    }
    // The filter is copied once, before the first wait, so the list, banks and totals describe the
    // same wallet and period even if the user picks another meanwhile.
    GeneralLogQueries::Filter f = filter();
    f.organizationId = organizationId;
    try {
        syncdb::Rows rows = co_await GeneralLogQueries::list(f);
        // Thousands of movements: their records are made on a worker, so that the UI thread does not stall.
        QFuture<QList<_LogEntry>> making = QtConcurrent::run([rows = std::move(rows)] {
            QList<_LogEntry> made;
            made.reserve(rows.size());
            for (const QVariantMap &row : rows)
                made << _LogEntry::fromRow(row);
            return made;
        });
        // Waiting here suspends the coroutine and leaves the UI thread free. The worker owns the
        // rows moved into it and shares nothing with the screen.
        QList<_LogEntry> entries = co_await making;
        const QList<GeneralLogQueries::BankOption> banks = co_await GeneralLogQueries::bankOptions(f);
        const GeneralLogQueries::Totals totals = co_await GeneralLogQueries::totals(f);
        // One check after the last wait is enough, since the code between the waits uses local
        // values alone. The pointer is tested first because the counter is a member and cannot be
        // read once the screen is gone.
        if (!self || generation != loadGeneration_)
            co_return;
        // Nothing is stored until all three queries have succeeded, so the list never sits beside
        // totals or banks from a different load.
        entries_ = std::move(entries);
        inSum_ = totals.inSum;
        outSum_ = totals.outSum;
        bankOptions_ = banks;
        loading_ = false;
        render();
    } catch (const std::exception &e) {
        // The failure of an outdated load is dropped too; otherwise it would replace the newer
        // load's list with an error page.
        if (!self || generation != loadGeneration_)
            co_return;
        error_ = QString::fromUtf8(e.what());
        loading_ = false;
        render();
    }
}

void GeneralLogScreen::selectPreset(_DatePreset preset)
{
    // A preset is turned into fixed dates at the moment of the click. A refresh reuses those
    // dates, so a screen left open past midnight keeps the earlier day until a preset is chosen
    // again.
    const QDateTime now = Clock::now();
    switch (preset) {
    case _DatePreset::today:
        range_ = _DateRange::today(now);
        break;
    case _DatePreset::week:
        range_ = _DateRange::week(now);
        break;
    case _DatePreset::month:
        range_ = _DateRange::month(now);
        break;
    case _DatePreset::all:
        range_ = _DateRange::all();
        break;
    case _DatePreset::custom:
        // The dialog's answer is applied by applyCustomRange(), which starts its own load.
        // Returning here leaves the current range in place if the user cancels.
        startDetached(_pickCustomRange(), this);
        return;
    }
    if (organizationId_)
        startDetached(_load(*organizationId_), this);
}

void GeneralLogScreen::selectWallet(GeneralLogQueries::Wallet wallet, const QString &bankId)
{
    wallet_ = wallet;
    // The bank id is kept for the bank wallet alone, so an id from an earlier choice cannot remain
    // in the filter for cash or all.
    bankId_ = wallet == GeneralLogQueries::Wallet::bank ? bankId : QString();
    // The old wallet's rows and sums are emptied before the new ones arrive, so they are not shown
    // under the newly selected chip. An empty list also takes the export menu away until then.
    entries_.clear();
    inSum_ = 0;
    outSum_ = 0;
    render();
    // Loaded without the spinner, so the summary and filter bars stay on screen and the user can
    // go straight on to another wallet.
    if (organizationId_)
        startDetached(_load(*organizationId_, false), this);
}

void GeneralLogScreen::applyCustomRange(const QDate &start, const QDate &end)
{
    // The picker's bounds: from 2020-01-01 to the end of next year.
    const QDate first(2020, 1, 1);
    const QDate last(Clock::now().date().year() + 1, 12, 31);
    // Ends given in the wrong order are swapped, then each is held within the bounds. 10 January
    // 2020 and 25 December 2019 become 1 to 10 January 2020, stored with 11 January as the
    // exclusive end. A range wholly outside the bounds shrinks to the nearest single day.
    const QDate s = std::clamp(std::min(start, end), first, last);
    const QDate e = std::clamp(std::max(start, end), first, last);
    range_ = _DateRange::custom(s, e);
    if (organizationId_)
        startDetached(_load(*organizationId_), this);
}

QCoro::Task<void> GeneralLogScreen::_pickCustomRange()
{
    QPointer<GeneralLogScreen> self(this);
    const QDateTime now = Clock::now();
    // The dialog opens on the range in use. For "all", whose dates are fillers, it opens on the
    // current month up to now instead.
    const QDateTime from = range_.preset == _DatePreset::all ? midnight(QDate(now.date().year(), now.date().month(), 1)) : range_.from;
    // The stored end is the midnight after the last day, so one day is taken off; without this,
    // each reopening and confirming would lengthen the range by a day.
    const QDateTime to = range_.preset == _DatePreset::all ? now : range_.to.addDays(-1);
    const std::optional<PeriodFilterResult> picked = co_await showPeriodFilterDialog(this, from, to, false);
    // A closed dialog, a reset or a range with one end missing changes nothing and starts no load.
    if (!self || !picked || picked->reset || !picked->from || !picked->to)
        co_return;
    applyCustomRange(picked->from->date(), picked->to->date());
}

// Builds the document from what is in memory, without a new query. An empty exportColumns_ means
// that all columns are exported.
GeneralLogScreen::ExportPlan GeneralLogScreen::exportPlan() const
{
    const QStringList all = GeneralLogExport::headers();
    QList<GeneralLogExportRow> records;
    records.reserve(entries_.size());
    for (const _LogEntry &e : entries_)
        records << _exportRow(e);
    const auto cut = ReportColumnUtils::filterExportData(all, GeneralLogExport::rows(records), exportColumns_.value_or(all));
    ExportPlan plan;
    plan.headers = cut.first;
    // The totals are added after the columns are cut, so they are laid out on the kept columns:
    // with three columns left, the label goes in the first and the sum in the third. The sums are
    // those of the totals query and are not added up from the rows.
    plan.rows = GeneralLogExport::withTotals(cut.first, cut.second, inSum_, outSum_);
    const bool dated = range_.preset != _DatePreset::all;
    plan.title = GeneralLogExport::documentTitle(dated ? std::optional<QDateTime>(range_.from) : std::nullopt,
                                                 dated ? std::optional<QDateTime>(range_.to) : std::nullopt, _walletTitle());
    return plan;
}

// Exports the current entries as "pdf", "excel" or "print"; any other word is ignored without a
// notice. Both a result that is not ok and an exception end in a snack bar with the same prefix,
// so no exception derived from std::exception leaves the coroutine.
QCoro::Task<void> GeneralLogScreen::_handleExport(QString format)
{
    QPointer<GeneralLogScreen> self(this);
    const QString prefix = tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ");
    // The right is read again here: the operator of a shared terminal may have changed.
    if (!SessionContext::roleGrants(QStringLiteral("item_reports_export")))
        co_return;
    if (format != QLatin1String("pdf") && format != QLatin1String("excel") && format != QLatin1String("print"))
        co_return;
    try {
        // The plan is a copy taken before the waits, so a load that finishes during the export
        // cannot change the document halfway.
        const ExportPlan plan = exportPlan();
        const QString base = QStringLiteral("cash_box_movement");
        // Named before the awaits: GCC 12 destroys a temporary inside a co_await expression twice.
        const QString title = format == QLatin1String("excel") ? QString() : plan.title;
        const auto tester = exporterForTests();
        ExportResult result;
        if (tester)
            result = co_await tester(format, base, plan.headers, plan.rows, title);
        else if (format == QLatin1String("pdf"))
            result = co_await ReportExportService::exportPdf(base, plan.headers, plan.rows, plan.title);
        else if (format == QLatin1String("excel"))
            result = co_await ReportExportService::exportExcel(base, plan.headers, plan.rows);
        else
            result = co_await ReportExportService::printTable(plan.headers, plan.rows, plan.title);
        // If the screen was closed during the export, the result is left without a notice, as
        // there is no widget to show it on.
        if (!self)
            co_return;
        if (!result.ok)
            startDetached(AppSnackBar::danger(prefix + result.error.value_or(QStringLiteral("no viewer available")), std::nullopt, self), self);
        else
            ExportNotice::showSaved(result, self);
    } catch (const std::exception &e) {
        if (self)
            startDetached(AppSnackBar::danger(prefix + QString::fromUtf8(e.what()), std::nullopt, self), self);
    }
}

QWidget *GeneralLogScreen::_exportMenu()
{
    const QStringList all = GeneralLogExport::headers();
    // The callbacks hold a guarded pointer and test it, so a call that comes after the screen is
    // gone does nothing. The chosen columns are kept in the screen because the menu itself is
    // replaced at each render.
    QPointer<GeneralLogScreen> self(this);
    return new ReportExportMenuButton(
        all, exportColumns_.value_or(all), [self](const QStringList &columns) { if (self) self->exportColumns_ = columns; },
        [self](QString kind) -> QCoro::Task<void> {
            if (self)
                co_await self->_handleExport(kind);
        });
}

// Rebuilds the whole page from the members. Widgets from the previous build are cleared from the
// layout, so no code should keep a pointer to one of them across this call.
void GeneralLogScreen::render()
{
    clearLayout(outer_);
    QList<QWidget *> actions;
    // The menu needs the right, a pharmacy and a finished load that returned rows; while loading,
    // after an error or with an empty list there is nothing to export.
    if (canExport_ && organizationId_ && !loading_ && !error_ && !entries_.isEmpty())
        actions << _exportMenu();
    outer_->addWidget(new DesktopPageScaffold(kTitle, body(), actions, std::nullopt, nullptr, true));
}

// Picks one of four pages, and the order of the tests matters: a missing pharmacy comes first,
// then the spinner, then the error, and the bars and list are built when none of these applies.
QWidget *GeneralLogScreen::body()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 8, 12, 8);
    auto centred = [page, column](const QString &text, const QString &name) {
        auto *label = new QLabel(text, page);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label, 1);
    };
    if (!organizationId_) {
        centred(QStringLiteral("لا توجد صيدلية محددة"), QStringLiteral("generalLogNoPharmacy"));
        return page;
    }
    if (loading_) {
        column->addStretch(1);
        column->addWidget(CashboxWidgets::spinner(page, QStringLiteral("generalLogLoading")), 0, Qt::AlignCenter);
        column->addStretch(1);
        return page;
    }
    if (error_) {
        centred(QStringLiteral("تعذر التحميل: ") + *error_, QStringLiteral("generalLogError"));
        return page;
    }
    column->addWidget(_summaryBar(page));
    column->addWidget(_dateFilterBar(page));
    auto divider = [page, column] {
        auto *line = new QFrame(page);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color:%1;").arg(ColorsManager::grayLight300().name()));
        column->addWidget(line);
    };
    divider();
    column->addWidget(_filterBar(page));
    divider();
    column->addWidget(_list(page), 1);
    auto *refresh = new QPushButton(QStringLiteral("⟳"), page);
    refresh->setObjectName(QStringLiteral("generalLogRefresh"));
    refresh->setFlat(true);
    refresh->setToolTip(tx(u"تحديث", u"Refresh", u"Yenile"));
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (organizationId_)
            startDetached(_load(*organizationId_), this);
    });
    // Created last but inserted at index 0, so the refresh button stands above the summary.
    column->insertWidget(0, refresh, 0, Qt::AlignTrailing);
    return page;
}

QWidget *GeneralLogScreen::_summaryBar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("generalLogSummary"));
    auto *row = new QHBoxLayout(bar);
    auto stat = [bar, row](const QString &label, const QString &sign, double value, const QColor &color, const QString &name) {
        auto *box = new QVBoxLayout;
        auto *l = new QLabel(label, bar);
        l->setAlignment(Qt::AlignCenter);
        auto *v = new QLabel(sign + CurrencyHelper::formatAmount(value), bar);
        v->setObjectName(name);
        v->setAlignment(Qt::AlignCenter);
        v->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:15px;}").arg(color.name()));
        box->addWidget(l);
        box->addWidget(v);
        row->addLayout(box, 1);
    };
    auto rule = [bar, row] {
        auto *line = new QFrame(bar);
        line->setFrameShape(QFrame::VLine);
        line->setStyleSheet(QStringLiteral("color:%1;").arg(ColorsManager::grayLight300().name()));
        row->addWidget(line);
    };
    stat(QStringLiteral("الداخل"), QStringLiteral("+"), inSum_, green(), QStringLiteral("generalLogIn"));
    rule();
    stat(QStringLiteral("الخارج"), kMinus, outSum_, kRed, QStringLiteral("generalLogOut"));
    rule();
    const double net = inSum_ - outSum_;
    // The value is passed on without its sign, which is chosen here. With 100 in and 130 out the
    // net is -30, shown as a minus sign and 30 in red; a net of -0.004 counts as zero and is shown
    // unsigned in green.
    const QString sign = net >= 0.005 ? QStringLiteral("+") : (net < -0.005 ? kMinus : QString());
    stat(QStringLiteral("الصافي"), sign, std::fabs(net), net >= -0.005 ? green() : kRed, QStringLiteral("generalLogNet"));
    return bar;
}

namespace {
// The selected look is fixed when the chip is made. Choosing a preset or wallet leads to a new
// render, which makes the chips again from the state.
QPushButton *chipButton(const QString &text, bool selected, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setChecked(selected);
    const QColor accent = ColorsManager::brandBlue();
    // The marker %4 occurs twice and a single arg() fills both, so border and text take the same
    // colour. The calls fill the lowest marker left, so their order must follow the numbers.
    b->setStyleSheet(selected ? QStringLiteral("QPushButton{background:rgba(%1,%2,%3,0.12);border:1px solid %4;color:%4;border-radius:14px;padding:4px 12px;}")
                                    .arg(accent.red())
                                    .arg(accent.green())
                                    .arg(accent.blue())
                                    .arg(accent.name())
                              : QStringLiteral("QPushButton{border:1px solid %1;border-radius:14px;padding:4px 12px;}")
                                    .arg(ColorsManager::grayLight300().name()));
    return b;
}

// Makes a strip of fixed height that scrolls sideways when the chips do not fit. The caller gets
// the scroll area back and adds its chips to the layout returned through row, with the scroll
// area's inner widget as their parent.
QScrollArea *chipRow(QWidget *parent, QHBoxLayout **row, const QString &name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(48);
    auto *content = new QWidget(scroll);
    *row = new QHBoxLayout(content);
    (*row)->setContentsMargins(0, 4, 0, 4);
    // The content already has its layout at this point, as QScrollArea requires; a layout given to
    // it later could leave the content invisible.
    scroll->setWidget(content);
    return scroll;
}
} // namespace

QWidget *GeneralLogScreen::_dateFilterBar(QWidget *parent)
{
    QHBoxLayout *row = nullptr;
    QScrollArea *scroll = chipRow(parent, &row, QStringLiteral("generalLogDateBar"));
    QWidget *content = scroll->widget();
    const QList<std::pair<_DatePreset, QString>> presets{{_DatePreset::today, QStringLiteral("اليوم")},
                                                         {_DatePreset::week, QStringLiteral("الأسبوع")},
                                                         {_DatePreset::month, QStringLiteral("الشهر")},
                                                         {_DatePreset::all, QStringLiteral("الكل")}};
    int i = 0;
    for (const auto &[preset, label] : presets) {
        // The number in the object name is the position in the list above, so today is
        // generalLogPreset_0 and "all" is generalLogPreset_3. Reordering the presets renames the
        // buttons.
        auto *b = chipButton(label, range_.preset == preset, content, QStringLiteral("generalLogPreset_%1").arg(i++));
        // A plain copy for the lambda, since a structured binding cannot be captured before C++20.
        const _DatePreset chosen = preset;
        connect(b, &QPushButton::clicked, this, [this, chosen] { selectPreset(chosen); });
        row->addWidget(b);
    }
    auto fmt = [](const QDateTime &at) { return two(at.date().day()) + QLatin1Char('/') + two(at.date().month()); };
    // A custom range is written on its chip with its last included day: a stored range of 1 March
    // to 11 March reads "01/03 → 10/03".
    const QString customText = range_.preset == _DatePreset::custom
        ? fmt(range_.from) + QStringLiteral(" → ") + fmt(range_.to.addDays(-1))
        : QStringLiteral("تخصيص");
    auto *custom = chipButton(QStringLiteral("📅 ") + customText, range_.preset == _DatePreset::custom, content,
                              QStringLiteral("generalLogPresetCustom"));
    connect(custom, &QPushButton::clicked, this, [this] { startDetached(_pickCustomRange(), this); });
    row->addWidget(custom);
    row->addStretch(1);
    return scroll;
}

QWidget *GeneralLogScreen::_filterBar(QWidget *parent)
{
    QHBoxLayout *row = nullptr;
    QScrollArea *scroll = chipRow(parent, &row, QStringLiteral("generalLogWalletBar"));
    QWidget *content = scroll->widget();
    using W = GeneralLogQueries::Wallet;
    auto *all = chipButton(QStringLiteral("الكل"), wallet_ == W::all, content, QStringLiteral("generalLogWalletAll"));
    connect(all, &QPushButton::clicked, this, [this] { selectWallet(W::all); });
    row->addWidget(all);
    auto *cash = chipButton(kCashLabel, wallet_ == W::cash, content, QStringLiteral("generalLogWalletCash"));
    connect(cash, &QPushButton::clicked, this, [this] { selectWallet(W::cash); });
    row->addWidget(cash);
    // The bank chips come from the last successful load, so there are none before the first one
    // completes.
    for (const auto &option : bankOptions_) {
        auto *b = chipButton(kBankPrefix + option.bankTitle, wallet_ == W::bank && bankId_ == option.bankId, content,
                             QStringLiteral("generalLogWalletBank_") + option.bankId);
        // The lambda keeps its own copy of the id, because bankOptions_ is replaced by each
        // completed load.
        const QString id = option.bankId;
        connect(b, &QPushButton::clicked, this, [this, id] { selectWallet(W::bank, id); });
        row->addWidget(b);
    }
    row->addStretch(1);
    return scroll;
}

QWidget *GeneralLogScreen::_list(QWidget *parent)
{
    // The choice between table and tiles is made while the page is built and holds until the next
    // render.
    if (Responsive::isDesktop(this)) {
        POSCompactTable::Options options;
        options.hideCheckboxes = true;
        auto *table = new POSCompactTable(_ledgerTableData(entries_), options, parent);
        table->setObjectName(QStringLiteral("generalLogTable"));
        return table;
    }
    auto *view = new QListView(parent);
    view->setObjectName(QStringLiteral("generalLogTiles"));
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setItemDelegate(new LogTileDelegate(view));
    // The view is the model's parent because setModel() does not take ownership; deleting the view
    // then frees the model and the delegate as well.
    auto *model = new QStandardItemModel(view);
    const QString before = tx(u"الرصيد قبل", u"Balance before", u"Önceki bakiye");
    const QString after = tx(u"الرصيد بعد", u"Balance after", u"Sonraki bakiye");
    for (const _LogEntry &e : entries_) {
        auto *item = new QStandardItem;
        const LedgerKindBadge badge = LedgerKindHelper::badge(e.kind);
        const bool isIn = e.direction == QLatin1String("in");
        item->setData(badge.label + QStringLiteral("   ") + (e.walletKind == QLatin1String("cash") ? kCashLabel : kBankPrefix + e.bankTitle), Line1);
        // Without a description the line holds just the date, so it does not begin with a stray
        // separator.
        item->setData(e.description.isEmpty() ? dateText(e.occurredAt) : e.description + QStringLiteral(" · ") + dateText(e.occurredAt), Line2);
        // Line3 is left unset when there is no balance, and the delegate reads that as the sign to
        // draw the lower tile.
        if (e.balanceAfter)
            item->setData(before + QStringLiteral(": ") + CurrencyHelper::formatAmount(e.balanceBefore(), false, false) + QStringLiteral(" · ") +
                              after + QStringLiteral(": ") + CurrencyHelper::formatAmount(e.balanceAfter, false, false),
                          Line3);
        item->setData(signFor(isIn, e.amount) + CurrencyHelper::formatAmount(e.amount), AmountText);
        item->setData(isIn, IsIn);
        item->setData(e.hasSource, HasSource);
        item->setData(badge.color.rgba(), BadgeColor);
        // The id uses Qt::UserRole itself, which the TileRole values leave free by starting one
        // above it. The click handler below reads it back to open the movement's detail.
        item->setData(e.id, Qt::UserRole);
        item->setEditable(false);
        model->appendRow(item);
    }
    view->setModel(model);
    connect(view, &QListView::clicked, this, [this](const QModelIndex &index) {
        startDetached(showLedgerMovementDetail(this, index.data(Qt::UserRole).toString()), this);
    });
    // With no entries the tiles give way to a centred dash, and the unused view is deleted at once
    // because the page, its parent, would otherwise keep it as a stray child.
    if (entries_.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("—"), parent);
        empty->setObjectName(QStringLiteral("generalLogEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        delete view;
        return empty;
    }
    return view;
}

void GeneralLogScreen::changeEvent(QEvent *event)
{
    // The texts are fixed when the widgets are built, so a change of language needs a full render.
    // The test of outer_ covers an event that arrives before the layout exists.
    if (event->type() == QEvent::LanguageChange && outer_)
        render();
    QWidget::changeEvent(event);
}
