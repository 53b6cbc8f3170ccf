/*
 * Builds the expenses report page from the state of a shared ExpenseReportController: key figures,
 * two charts and the list of expenses. The texts of a row come from _cell, which _buildRowData
 * collects for the cards and the table; the table then shortens the attachment text, while
 * _exportRows writes its own plain version. body() gives the desktop a row source with thumbnails
 * beside it, and the narrow layout ready-made cards. The filter dialog edits a pending type and
 * reaches the controller only through its apply and reset callbacks. The Column values index the
 * column titles, the cells and the thumbnails, so their orders must change together.
 */
#include "views/reports/screens/expense_reports/expenses_reports_dashboard_screen.h"
#include "core/utils/display_number.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/label_tables.h"
#include "core/utils/detach.h"
#include "views/reports/screens/expense_reports/expense_attachment.h"
#include "views/reports/widgets/report_date_filter_dialog.h"
#include "views/reports/widgets/report_layout.h"

#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

struct TypeLabel {
    const char *key;
    const char16_t *ar;
    const char16_t *en;
    const char16_t *tr;
};

// The keys must be in lower case, because _formatExpenseTypeLabel lowers its input before
// comparing. Within one language the labels must differ, since _expenseTypeFromDisplay finds the
// key by its label.
constexpr TypeLabel kTypes[] = {{"daily", u"يومي", u"Daily", u"Günlük"},
                                {"weekly", u"أسبوعي", u"Weekly", u"Haftalık"},
                                {"monthly", u"شهري", u"Monthly", u"Aylık"},
                                {"yearly", u"سنوي", u"Yearly", u"Yıllık"}};

// Replaces only an empty text; one made of blanks passes through as it is.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Two decimals, no grouping and no currency symbol.
QString twoDecimals(double value)
{
    // The small push away from zero makes up for binary fractions just under a half cent: 1.005 *
    // 100 is held as slightly less than 100.5 and would round to 100, but with the push it rounds
    // to 101 and reads 1.01.
    const double cents = std::round(value * 100.0 + (value > 0 ? 1e-9 : -1e-9));
    // A value that rounds to no cents is written from plain 0.0, so -0.001 does not carry a
    // negative zero into the text.
    return QString::number(std::fabs(cents) < 0.5 ? 0.0 : cents / 100.0, 'f', 2);
}

// The empty type is caught first, because _formatExpenseTypeLabel hands an unknown key back and
// would leave the cell empty.
QString typeText(const QString &type)
{
    return type.isEmpty() ? QStringLiteral("-") : ExpensesReportsDashboardScreen::_formatExpenseTypeLabel(type);
}

QString title() { return tx(u"تقارير المصروفات", u"Expenses Reports", u"Gider Raporları"); }
QString tableTitle() { return tx(u"تقرير المصروفات", u"Expenses Report", u"Gider Raporu"); }

// The places of the columns, in the order of _columns(), of the placeholder in _buildRowData and
// of _exportRows. total must stay last: _buildRowData loops up to it and reserves total + 1 cells.
enum Column { serial, name, type, attachments, daily, created, description, total };

// The most of an attachment text the table cell under its thumbnail holds: its first letters, enough
// to order the column, so that the column is as wide as its head and the thumbnail, not as a link or
// an inline picture, and leaves the room to the names.
constexpr qsizetype kCellTextChars = 4;

// The arguments are taken by value so that they live in the coroutine while it waits. The
// controller is held weakly, and nothing happens if it is gone when the filters are applied.
QCoro::Task<void> applyTo(QPointer<ExpenseReportController> c, QString type, std::optional<QDate> from, std::optional<QDate> to)
{
    if (c)
        co_await c->applyFilters(type, from, to);
}

QCoro::Task<void> resetOf(QPointer<ExpenseReportController> c)
{
    if (c)
        co_await c->resetFilters();
}

} // namespace

ExpensesReportsDashboardScreen::ExpensesReportsDashboardScreen(QWidget *parent) : DateFilteredReportScreen(parent)
{
    setObjectName(QStringLiteral("ExpensesReportsDashboardScreen"));
    Registry &registry = Registry::instance();
    // A controller made now loads the all-time report by itself; one already there keeps its data,
    // type and dates from the last visit.
    if (!registry.isControllerRegistered<ExpenseReportController>())
        registry.putRecreatable<ExpenseReportController>();
    // The registry holds the controller and the screen only points to it; the QPointer turns null
    // if the controller is destroyed, which the dialog and the export check before they start.
    _controller = &registry.controller<ExpenseReportController>();
    QPointer<ExpenseReportController> c(_controller);
    // The order of the tests matters: the pointer first, then whether canView is set, and only
    // then the call. If either is missing, the answer is no.
    attach(_controller, [c] { return c && c->canView && c->canView(); });
}

// The titles are made anew on each call, in the active language. Their count is also the row
// length that _buildValueWidgets computes its places with.
QStringList ExpensesReportsDashboardScreen::_columns()
{
    return {tx(u"رقم تسلسلي", u"Serial Number", u"Seri Numarası"), tx(u"اسم المصروف", u"Expense Name", u"Gider Adı"),
            tx(u"النوع", u"Type", u"Tür"),
            tx(u"مرفقات", u"Attachments", u"Ekler"),
            tx(u"المبلغ اليومي", u"Daily Amount", u"Günlük Tutar"),
            tx(u"تاريخ/وقت الإنشاء", u"Creation Date/Time", u"Oluşturulma Tarihi/Saati"),
            tx(u"الوصف", u"Description", u"Açıklama"),
            tx(u"المبلغ الإجمالي", u"Total Amount", u"Toplam Tutar")};
}

// Case and surrounding blanks do not matter: " Monthly " finds "monthly". A key outside the table
// comes back exactly as it was given, blanks included.
QString ExpensesReportsDashboardScreen::_formatExpenseTypeLabel(const QString &key)
{
    const QString k = key.trimmed().toLower();
    for (const TypeLabel &t : kTypes)
        if (k == QLatin1String(t.key))
            return tx(t.ar, t.en, t.tr);
    return key;
}

// The way back from _formatExpenseTypeLabel. It compares with the labels of the language active
// now, so a label must be read in the language it was made in. A label outside the table becomes
// its own key in lower case.
QString ExpensesReportsDashboardScreen::_expenseTypeFromDisplay(const QString &label)
{
    const QString l = label.trimmed();
    for (const TypeLabel &t : kTypes)
        if (l == tx(t.ar, t.en, t.tr))
            return QString::fromLatin1(t.key);
    return l.toLower();
}

// A missing or invalid time gives a dash; otherwise the text reads like "05/03/2024 | 14:07", with
// no change of time zone here.
QString ExpensesReportsDashboardScreen::_formatDateTime(const std::optional<QDateTime> &at)
{
    if (!at || !at->isValid())
        return QStringLiteral("-");
    return at->toString(QStringLiteral("dd/MM/yyyy | HH:mm"));
}

QStringList ExpensesReportsDashboardScreen::_buildRowData(const std::optional<ExpenseReportRowModel> &row)
{
    if (!row)
        return {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("0.00"),
                QStringLiteral("-"), QStringLiteral("-"), CurrencyHelper::formatAmount(0.0)};
    QStringList cells;
    cells.reserve(total + 1);
    // Filling in enum order makes each cell's index its Column value, which _buildCard and
    // _tableCells rely on when they replace a single cell.
    for (int c = serial; c <= total; ++c)
        cells.append(_cell(*row, c));
    return cells;
}

// Makes one text without building the rest of the row, which the table source uses. The name is
// passed on as _shownName gives it; _buildCard and _exportRows put the dash for an empty one
// themselves.
QString ExpensesReportsDashboardScreen::_cell(const ExpenseReportRowModel &row, int column)
{
    switch (Column(column)) {
    case serial:
        return orDash(DisplayNumber::ofRecord(row.expenseNumber, row.expenseId));
    case name:
        return _shownName(row.expenseName);
    case type:
        return typeText(row.expenseType);
    case attachments:
        return orDash(row.attachment);
    case daily:
        return twoDecimals(row.dailyAmount);
    case created:
        return _formatDateTime(row.createdAt);
    case description:
        return orDash(row.description);
    case total:
        return CurrencyHelper::formatAmount(row.totalAmount);
    }
    // Reached only with a number outside the enum, as each Column value returns above.
    return {};
}

// Unlike the shown row, the total is a plain number with two decimals instead of a formatted
// currency amount, and the attachment text is kept in full. The order is written out by hand and
// must follow _columns().
QList<QStringList> ExpensesReportsDashboardScreen::_exportRows(const QList<ExpenseReportRowModel> &rows)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const ExpenseReportRowModel &r : rows)
        out.append({orDash(DisplayNumber::ofRecord(r.expenseNumber, r.expenseId)), orDash(_shownName(r.expenseName)), typeText(r.expenseType), orDash(r.attachment),
                    twoDecimals(r.dailyAmount), _formatDateTime(r.createdAt), orDash(r.description), twoDecimals(r.totalAmount)});
    return out;
}

ReportCardData ExpensesReportsDashboardScreen::_buildCard(const ExpenseReportRowModel &row)
{
    const QStringList cols = _columns();
    QStringList cells = _buildRowData(row);
    // Replaced before the cards' texts are picked, so that the name in the details shows the same
    // dash as the title.
    cells[name] = orDash(_shownName(row.expenseName));
    const auto text = [&](int c) { return ReportTextMap{{QStringLiteral("label"), cols.at(c)}, {QStringLiteral("value"), cells.at(c)}}; };
    ReportCardData card;
    card.title = orDash(_shownName(row.expenseName));
    // An empty type leaves the subtitle unset rather than showing a dash under the title.
    if (!row.expenseType.isEmpty())
        card.subtitle = typeText(row.expenseType);
    // The closed card shows three values; the details list all eight columns in an order of their
    // own, with the total moved up beside the daily amount.
    card.fields = {text(total), text(created), text(daily)};
    for (int c : {serial, name, type, daily, total, created, description, attachments})
        card.details.append(text(c));
    return card;
}

std::optional<QDate> ExpensesReportsDashboardScreen::_parseDate(const QString &text)
{
    return parseLenientDayMonthYear(text);
}

QString ExpensesReportsDashboardScreen::_runRateNote()
{
    return tx(u"مصاريف الفترة موزّعة على أيام كل منها (الشهري على شهره، والسنوي على سنته، واليومي ومرة واحدة على يومه)، "
              u"ما يقع منها في الفترة لكل 30 يوماً منها؛ الفترة بلا تاريخ تمتد من أول مصروف حتى اليوم. «المبلغ اليومي» لكل مصروف "
              u"يوزّعه على أيامه بدءاً من تاريخ بدايته لا تاريخ إنشائه",
              u"The period's expenses, each spread over its own days (a monthly one over its month, a yearly one over its "
              u"year, a daily or one-off one on its day), what falls in the period per 30 of its days; without dates the "
              u"period runs from the first expense to today. Each expense's \"Daily Amount\" spreads it over its days from "
              u"its start date, not its creation date",
              u"Dönemin giderleri, her biri kendi günlerine yayılarak (aylık olan ayına, yıllık olan yılına, günlük ya da tek "
              u"seferlik olan kendi gününe), dönemin her 30 günü için düşen kısım; tarihsiz dönem ilk giderden bugüne uzanır. "
              u"Her giderin \"Günlük Tutar\"ı onu oluşturma tarihinden değil başlangıç tarihinden itibaren günlerine yayar");
}

QString ExpensesReportsDashboardScreen::_shownName(const QString &stored)
{
    return expenseNameLabel(stored, &AppLocalizations::forActiveLanguage());
}

// Reads the controller's values at the moment of the call and formats them, so the cards do not
// follow later changes; body() has to build them again.
QList<Report> ExpensesReportsDashboardScreen::_buildReports() const
{
    const ExpenseReportController &c = *_controller;
    const ExpenseReportSummaryModel s = c.summary.get();
    // A dash from the controller stands for no biggest expense, and then no amount is added;
    // otherwise the name is followed by its amount in brackets.
    const QString biggest = c.biggestExpenseName() == QLatin1String("-")
                                ? QStringLiteral("-")
                                : _shownName(c.biggestExpenseName()) + QStringLiteral(" (") + CurrencyHelper::formatAmount(c.biggestExpenseAmount())
                                      + QLatin1Char(')');
    const auto card = [](const QString &titleText, const QString &value) {
        return Report{std::nullopt, titleText, std::nullopt, std::nullopt, value};
    };
    return {card(tx(u"إجمالي المبلغ المصروف", u"Total Amount Spent", u"Toplam Harcanan Tutar"), CurrencyHelper::formatAmount(s.totalAmountSpent)),
            card(tx(u"عدد المصروفات المسجلة", u"Number of Registered Expenses", u"Kayıtlı Gider Sayısı"),
                 QString::number(s.registeredExpensesCount) + QLatin1Char(' ') + tx(u"عملية", u"transactions", u"işlemler")),
            card(tx(u"أكبر بند", u"Biggest Expense", u"En Büyük Kalem"), biggest),
            Report{std::nullopt, tx(u"المعدل الشهري للمصاريف المتكررة", u"Monthly Run-rate (Recurring)", u"Aylık Gider Oranı (Tekrarlayan)"),
                   std::nullopt, std::nullopt, CurrencyHelper::formatAmount(c.monthlyRunRate()), _runRateNote()}};
}

QStringList ExpensesReportsDashboardScreen::_tableCells(const std::optional<ExpenseReportRowModel> &row)
{
    QStringList cells = _buildRowData(row);
    // Only the attachment is shortened; the placeholder's dash is under the limit and stays.
    cells[attachments] = _tableCell(cells.at(attachments), attachments);
    return cells;
}

// Other columns pass through untouched. In the attachment column "data:image/png" becomes "data",
// while a text of four characters or fewer stays whole.
QString ExpensesReportsDashboardScreen::_tableCell(QString text, int column)
{
    // The thumbnail covers the attachment cell; the text under it, a link or an inline picture of many
    // kilobytes at times, is cut so that measuring, eliding and painting the column stay cheap and the
    // column stays narrow (its start still orders the column).
    if (column == attachments && text.size() > kCellTextChars)
        return text.left(kCellTextChars);
    return text;
}

TableRowSource ExpensesReportsDashboardScreen::_desktopTableSource() const
{
    // The source gets two ways to the same texts: a whole row, where no row gives the placeholder,
    // and a single cell without the other seven. Both go through _tableCell, so a change to the
    // cut reaches both.
    return reportTableSource<ExpenseReportRowModel>(
        _columns(), _controller->filteredRows.get(), &_tableCells,
        [](const ExpenseReportRowModel &row, int column) { return _tableCell(_cell(row, column), column); });
}

bool ExpensesReportsDashboardScreen::_isRemoteImage(const QString &text)
{
    return ExpenseAttachmentSource::isRemote(text);
}

QWidget *ExpensesReportsDashboardScreen::_buildAttachmentWidget(const QString &text, QWidget *parent)
{
    // Blanks alone count as no attachment; any other text goes to the thumbnail untrimmed.
    if (text.trimmed().isEmpty())
        return nullptr;
    return new ExpenseAttachmentThumbnail(text, parent);
}

QList<QPointer<QWidget>> ExpensesReportsDashboardScreen::_buildValueWidgets(QWidget *parent) const
{
    const QList<ExpenseReportRowModel> &shown = _controller->filteredRows.get();
    const int perRow = int(_columns().size());
    QList<QPointer<QWidget>> out;
    // One flat list with eight places to a row: the attachment, column 3, of the row at index 2
    // lies at 2 * 8 + 3 = 19. The other places stay null. The rows are read from filteredRows, as
    // in _desktopTableSource, so the widgets line up with the texts.
    out.resize(shown.size() * perRow);
    for (int i = 0; i < shown.size(); ++i)
        out[i * perRow + attachments] = _buildAttachmentWidget(shown.at(i).attachment, parent);
    return out;
}

ExpensesReportsDashboardScreen::Frame ExpensesReportsDashboardScreen::frame() const
{
    return {title(), std::nullopt, title()};
}

QWidget *ExpensesReportsDashboardScreen::body(bool desktop)
{
    ExpenseReportController &c = *_controller;
    // Made without a parent and returned to the caller; everything built below is parented to it
    // and goes when it goes.
    auto *content = new QWidget;
    QVBoxLayout *column = beginBody(content);
    auto *grid = new CustomExplinationGrid(_buildReports(), false, content);
    grid->setObjectName(QStringLiteral("expenseKpis"));
    column->addWidget(grid);
    column->addWidget(_trendChart(content));
    column->addWidget(_topExpensesChart(content));

    ListParts parts;
    parts.desktopTitle = tableTitle();
    parts.cardsTitle = title();
    parts.columns = _columns();
    // The desktop pairs a row source with a list of widgets for the same rows; the narrow layout
    // makes a card for each row at once.
    if (desktop) {
        parts.rowSource = _desktopTableSource();
        parts.cellWidgets = _buildValueWidgets(content);
    } else {
        for (const ExpenseReportRowModel &r : c.filteredRows.get())
            parts.cards.append(_buildCard(r));
    }
    column->addWidget(reportList(std::move(parts), desktop, content));
    return content;
}

QCoro::Task<void> ExpensesReportsDashboardScreen::_openFilterDialog()
{
    if (!_controller)
        co_return;
    // A weak copy for the callbacks, which run while the dialog is open and must not assume that
    // the controller is still there.
    QPointer<ExpenseReportController> c(_controller);
    fillDateTexts(c->fromDate.get(), c->toDate.get());
    // The pending type lives while the dialog is open and starts from the controller's choice.
    auto pending = std::make_shared<QString>(c->typeFilter.get());
    QStringList choices;
    for (const QString &key : c->expenseTypes.get())
        choices.append(_formatExpenseTypeLabel(key));
    ReportDateFilterDialog::Args args;
    args.fromDateController = &fromDateController;
    args.toDateController = &toDateController;
    args.pickedFromDate = &_pickedFromDate;
    args.pickedToDate = &_pickedToDate;
    // The choices are labels, so the picked one is turned back into a key before it is stored. An
    // empty pending type shows the word for type in place of a choice.
    args.leading = [pending, choices]() -> QWidget * {
        const QString typeWord = tx(u"النوع", u"Type", u"Tür");
        const QString current = pending->isEmpty() ? typeWord : _formatExpenseTypeLabel(*pending);
        auto *drop = new CustomLabeledOneSelectDropItem(
            choices, typeWord, current, [pending](const QString &label) { *pending = _expenseTypeFromDisplay(label); }, 12);
        drop->setObjectName(QStringLiteral("expenseTypeFilter"));
        return drop;
    };
    // Clears only the pending choice; the controller's own filters are reset through onReset.
    args.onResetState = [pending] { pending->clear(); };
    // The type is read when the user applies, not when the callback is made, so it is the last one
    // picked.
    args.onApply = [c, pending](std::optional<QDate> from, std::optional<QDate> to) { return applyTo(c, *pending, from, to); };
    args.onReset = [c] { return resetOf(c); };
    // The arguments point to the screen's own date fields, so the screen has to outlive the
    // dialog's use of them.
    co_await ReportDateFilterDialog::show(this, std::move(args));
}

QCoro::Task<void> ExpensesReportsDashboardScreen::_handleExport(QString kind)
{
    if (!_controller)
        co_return;
    // The rows are taken from filteredRows before the export starts to wait, so a filter applied
    // meanwhile does not change what is written.
    co_await runExport(kind, QStringLiteral("expenses_report"), title(), _columns(), _exportRows(_controller->filteredRows.get()));
}
