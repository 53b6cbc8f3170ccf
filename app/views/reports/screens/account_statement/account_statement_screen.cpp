/*
 * Shows one employee's account statement as a page and turns the same statement into spreadsheet,
 * print and PDF exports. A controller kept in the registry under the employee's tag holds the
 * statement, the period and the loading state, and its signals lead through a coalesced call to
 * rebuild(), which either replaces the page or only refreshes its status lines. The static helpers
 * make all texts and rows from their arguments alone, so the table, the cards and the exports
 * agree and the export rows can be made on a worker thread. The filter dialog changes the period
 * through the controller, never the page directly. Callbacks and coroutines that can outlast the
 * screen hold it by QPointer and look at it again before use.
 */
#include "views/reports/screens/account_statement/account_statement_screen.h"
#include "views/reports/widgets/export_notice.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QCoroFuture>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

namespace {

using Parts = SalesPeriodReportParts;

QString T(AppLanguage l, QStringView ar, QStringView en, QStringView tr)
{
    return Parts::text(l, ar, en, tr);
}

QString money(double v)
{
    return CurrencyHelper::formatAmount(v);
}

// The two keys are a contract with _rowMaps, which reads "value" back out of each cell for the
// exports.
QVariantMap cell(const QString &label, const QString &value)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QString openingText(AppLanguage l) { return T(l, u"رصيد سابق", u"Opening Balance", u"Açılış Bakiyesi"); }
QString debitText(AppLanguage l) { return T(l, u"عليه", u"Debit", u"Borç"); }
QString creditText(AppLanguage l) { return T(l, u"له", u"Credit", u"Alacak"); }
QString dateText(AppLanguage l) { return T(l, u"التاريخ", u"Date", u"Tarih"); }
QString balanceText(AppLanguage l) { return T(l, u"الرصيد", u"Balance", u"Bakiye"); }

// The description of a statement line: "-" when empty, the card mark before one paid by card.
QString lineDescription(const AccountStatementRow &row)
{
    // The "-" is put in first, so a card payment without a description reads "💳 -".
    const QString text = row.description.isEmpty() ? QStringLiteral("-") : row.description;
    return row.paidByCard ? QStringLiteral("💳 ") + text : text;
}

// Drops the time of day and takes the date as the stored date-time gives it, without changing its
// time zone. A line without a time stays without a day, which _formatDate then shows as "-".
std::optional<QDate> dayOf(const std::optional<QDateTime> &at)
{
    return at ? std::optional<QDate>(at->date()) : std::nullopt;
}

// A filter field's ISO day; blank or unparsable text gives none.
std::optional<QDate> parseField(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only the first ten characters count, so "2024-03-05T10:30" gives 5 March 2024. A day that
    // does not exist, such as "2024-02-30", is invalid and is treated like a blank field.
    const QDate day = QDate::fromString(trimmed.left(10), Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// The QPointer is a by-value parameter, so the coroutine keeps its own copy and can tell that the
// screen has gone.
QCoro::Task<void> showFilter(QPointer<AccountStatementScreen> screen, QWidget *body)
{
    if (screen)
        co_await CustomAlertMixin::showAlert(screen, body);
}

// A free coroutine rather than a coroutine lambda: its parameters are copied into its own frame,
// so the export goes on even if the header button's callback that began it is destroyed with a
// rebuilt page.
QCoro::Task<void> exportFrom(QPointer<AccountStatementScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

} // namespace

// One exporter for the whole process, handed out by reference so that a test can assign it. It
// starts empty, and while it is empty _handleExport uses ReportExportService.
AccountStatementScreen::PdfExporter &AccountStatementScreen::pdfExporterForTests()
{
    static PdfExporter exporter;
    return exporter;
}

// The entity type is accepted but not used: the statement is looked up by the employee's id alone.
AccountStatementScreen::AccountStatementScreen(AccountStatementEntityType, QString employeeId, QString displayName, QString userId,
                                               QWidget *parent)
    : QWidget(parent), _employeeId(std::move(employeeId)), _displayName(std::move(displayName)), _userId(std::move(userId))
{
    setObjectName(QStringLiteral("AccountStatementScreen"));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    startOperatorScopedGates(this);
    // The constructor's strings have been moved into the members by now, so from here on only the
    // members may be read. The tag must be set before the controller is registered under it.
    _tag = AccountStatementController::tagFor(_employeeId);
    // Registering runs the controller's onInit, and so the first fetch, without dates.
    _controller = &Registry::instance().putTagged(_tag, std::make_unique<AccountStatementController>(_employeeId, _displayName, _userId));
    // The stamp stands for the statement in PageInputs, so rebuild() can tell a new statement from
    // the one on show without comparing rows. Anything the controller delivered before this
    // connection is not counted, but the rebuild() below reads the controller's current values
    // directly.
    connect(&_controller->data, &ObservableBase::changed, this, [this] { ++dataStamp_; });
    connect(_controller, &AccountStatementController::changed, this, [this] { scheduleRebuild(); });
    // The first page is built at once, not scheduled, so the screen has its content when the
    // constructor returns.
    rebuild();
}

// The registry owns the controller and this screen only watches it, so closing the screen has to
// remove the entry itself.
AccountStatementScreen::~AccountStatementScreen()
{
    stopOperatorScopedGates();
    // Only this screen's own statement goes: another screen may have put one under the tag since.
    if (_controller && Registry::hasInstance()
        && Registry::instance().findTagged<AccountStatementController>(_tag) == _controller.data())
        Registry::instance().deleteTagged<AccountStatementController>(_tag);
}

// Only a real change of the right leads to a rebuild. The right is part of PageInputs, so that
// rebuild makes a new page with the export actions shown or hidden.
void AccountStatementScreen::readRoleGates()
{
    const bool exportable = Parts::canExportReports();
    if (exportable == _canExport)
        return;
    _canExport = exportable;
    scheduleRebuild();
}

// Choosing the same columns again costs nothing: rebuild() finds equal inputs and keeps the page.
void AccountStatementScreen::setSelectedColumns(const QStringList &columns)
{
    _selectedColumns = columns;
    scheduleRebuild();
}

void AccountStatementScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout changes only when the window crosses between the desktop and the mobile form, so
    // ordinary resizing builds nothing. Before the first build builtDesktop_ is empty and resizes
    // are ignored.
    if (builtDesktop_ && *builtDesktop_ != ReportPageFrame::desktopWindow())
        scheduleRebuild();
}

void AccountStatementScreen::changeEvent(QEvent *event)
{
    // No text is changed here: rebuild() reads the active language, finds that it differs from the
    // page's and builds the page anew.
    if (event->type() == QEvent::LanguageChange)
        scheduleRebuild();
    QWidget::changeEvent(event);
}

// ---- texts and rows ----------------------------------------------------------------------------

QString AccountStatementScreen::_scopeText(AppLanguage l)
{
    return T(l, u"حركات حسابات الزبائن والموردين التي سجّلها هذا الموظف؛ رصيد الموظف نفسه (السلف والرصيد الافتتاحي) في شاشة الموظفين",
             u"The customer and supplier account transactions this employee recorded; the employee's own balance (advances, "
             u"opening balance) is on the Employees screen",
             u"Bu çalışanın kaydettiği müşteri ve tedarikçi hesap hareketleri; çalışanın kendi bakiyesi (avanslar, açılış "
             u"bakiyesi) Çalışanlar ekranındadır");
}

QString AccountStatementScreen::_title(AppLanguage l)
{
    return T(l, u"كشف حساب موظف", u"Employee Account Statement", u"Çalışan Hesap Ekstresi");
}

QString AccountStatementScreen::_entityLabel(AppLanguage l)
{
    return T(l, u"اسم الموظف", u"Employee Name", u"Çalışan Adı");
}

// Cells are matched to these titles by position. tableRowOf lists its values in the same order, so
// a column added, removed or moved here has to change there too, or values land under the wrong
// title.
QStringList AccountStatementScreen::_columns(AppLanguage l)
{
    // The credit column comes before the debit column.
    return {QStringLiteral("#"), dateText(l), creditText(l), debitText(l), balanceText(l), T(l, u"البيان", u"Description", u"Açıklama")};
}

QString AccountStatementScreen::_formatDate(const std::optional<QDate> &date)
{
    if (!date || !date->isValid())
        return QStringLiteral("-");
    return QLocale::c().toString(*date, QStringLiteral("yyyy/MM/dd"));
}

// With a start of 1 March 2024 the English text is "Opening Balance (2024/03/01)"; without a start
// the date is left out.
QString AccountStatementScreen::_openingDescription(AppLanguage l, const std::optional<QDate> &start)
{
    if (!start)
        return openingText(l);
    return openingText(l) + QStringLiteral(" (") + _formatDate(start) + QStringLiteral(")");
}

namespace {

// Row `index` of the table under the column titles c: 0 the opening row, 1 … n the statement lines,
// n + 1 the totals.
TableRow tableRowOf(const QStringList &c, AppLanguage l, const AccountStatementData &data, const std::optional<QDate> &start,
                    qsizetype index)
{
    // Makes exactly one cell per title. A value missing from the list becomes an empty text, so a
    // short list still gives a full row.
    const auto row = [&c](const QStringList &values) {
        TableRow cells;
        cells.reserve(c.size());
        for (int i = 0; i < c.size(); ++i)
            cells.append(cell(c.at(i), values.value(i)));
        return cells;
    };
    using S = AccountStatementScreen;
    // The opening row has no number and moves nothing itself: credit and debit are zero and only
    // the balance column carries the amount brought forward.
    if (index == 0)
        return row({QString(), start ? S::_formatDate(start) : QStringLiteral("-"), money(0), money(0), money(data.openingBalance),
                    S::_openingDescription(l, start)});
    if (index <= data.rows.size()) {
        const AccountStatementRow &r = data.rows.at(index - 1);
        return row({QString::number(index), S::_formatDate(dayOf(r.date)), money(r.credit), money(r.debit), money(r.balance),
                    lineDescription(r)});
    }
    // Reached for every index past the lines. In a statement without lines that is already index
    // 1, right after the opening row. The balance cell stays blank, since a running balance has no
    // sum.
    return row({QString(), QString(), money(data.totalCredit), money(data.totalDebit), QString(), T(l, u"المجموع", u"Total", u"Toplam")});
}

} // namespace

// Makes every row at once through _tableSource, so the exports and the table on screen cannot
// differ in content.
TableRows AccountStatementScreen::_tableData(AppLanguage l, const AccountStatementData &data, const std::optional<QDate> &start)
{
    const TableRowSource source = _tableSource(l, data, start);
    TableRows rows;
    rows.reserve(source.count);
    for (int i = 0; i < source.count; ++i)
        rows.append(source.row(i));
    return rows;
}

TableRowSource AccountStatementScreen::_tableSource(AppLanguage l, const AccountStatementData &data, const std::optional<QDate> &start)
{
    TableRowSource source;
    // The two extra rows are the opening row and the totals, so 40 lines give 42 rows and an empty
    // statement gives 2.
    source.count = int(data.rows.size()) + 2;
    // Everything is captured by value because the table asks for rows long after this call has
    // returned, when the controller may hold another statement. The titles are made once here, not
    // again for each row.
    source.row = [c = _columns(l), l, data, start](int index) { return tableRowOf(c, l, data, start, index); };
    return source;
}

QList<QStringList> AccountStatementScreen::_exportRows(AppLanguage l, const AccountStatementData &data, const std::optional<QDate> &start)
{
    QList<QStringList> rows;
    for (const TableRow &row : _tableData(l, data, start))
        rows.append(_rowMaps(row));
    return rows;
}

// Keeps the order of the cells and drops their labels; the titles go to the exports separately,
// from _columns.
QStringList AccountStatementScreen::_rowMaps(const TableRow &row)
{
    QStringList texts;
    texts.reserve(row.size());
    for (const QVariantMap &c : row)
        texts.append(c.value(QStringLiteral("value")).toString());
    return texts;
}

QString AccountStatementScreen::_totalLabel(AppLanguage l, double closingBalance)
{
    return closingBalance >= 0 ? T(l, u"الإجمالي (عليكم)", u"Total (Owed by you)", u"Toplam (Borcunuz)")
                               : T(l, u"الإجمالي (لكم)", u"Total (Owed to you)", u"Toplam (Alacağınız)");
}

// The sign of the closing balance moves into the title: -250 shows as 250 under "Total (Owed to
// you)". Printing the signed amount there would state the direction twice.
QList<Report> AccountStatementScreen::_summaryCards(AppLanguage l, const AccountStatementData &data)
{
    const auto card = [](const QString &title, double value) {
        Report r;
        r.title = title;
        r.value = money(value);
        return r;
    };
    return {card(openingText(l), data.openingBalance), card(debitText(l), data.totalDebit), card(creditText(l), data.totalCredit),
            card(_totalLabel(l, data.closingBalance), std::fabs(data.closingBalance))};
}

// Holds the statement lines only. The opening balance and the totals have no card here, as the
// summary cards above the list already show them.
QList<ReportCardData> AccountStatementScreen::_mobileCards(AppLanguage l, const AccountStatementData &data)
{
    QList<ReportCardData> cards;
    cards.reserve(data.rows.size());
    for (const AccountStatementRow &r : data.rows) {
        ReportCardData card;
        card.title = lineDescription(r);
        card.subtitle = _formatDate(dayOf(r.date));
        // The labels come from the same functions as the table's column titles, so both read alike
        // in every language. The description is the card's title and the row number is left out.
        QList<ReportTextMap> fields{{{QStringLiteral("label"), dateText(l)}, {QStringLiteral("value"), _formatDate(dayOf(r.date))}},
                                    {{QStringLiteral("label"), debitText(l)}, {QStringLiteral("value"), money(r.debit)}},
                                    {{QStringLiteral("label"), creditText(l)}, {QStringLiteral("value"), money(r.credit)}},
                                    {{QStringLiteral("label"), balanceText(l)}, {QStringLiteral("value"), money(r.balance)}}};
        if (r.paidByCard)
            fields.append({{QStringLiteral("label"), T(l, u"دُفع عبر بطاقة فيزا", u"Paid via Visa card", u"Visa kartı ile ödendi")},
                           {QStringLiteral("value"), T(l, u"نعم", u"Yes", u"Evet")}});
        card.fields = fields;
        card.details = fields;
        // Any debit above zero makes the accent red. All other lines are green, including one with
        // neither debit nor credit.
        card.accentColor = r.debit > 0 ? QColor::fromRgba(0xFFEF4444) : QColor::fromRgba(0xFF6FD195);
        cards.append(card);
    }
    return cards;
}

AccountStatementInputs AccountStatementScreen::_pdfInputs(AppLanguage l, const AccountStatementData &data, const QString &displayName,
                                                          const std::optional<QDate> &start, const std::optional<QDate> &end,
                                                          const QDateTime &now)
{
    // The table holds at least the opening row and the totals, so first() and last() below exist
    // even for an empty statement.
    const TableRows table = _tableData(l, data, start);
    AccountStatementInputs in;
    in.entityLine = _entityLabel(l) + QStringLiteral(": ") + displayName;
    in.totalLabel = _totalLabel(l, data.closingBalance);
    in.totalValue = money(std::fabs(data.closingBalance));
    // Latin digits and the AM/PM marker in every language.
    in.printDate = QLocale::c().toString(now.date(), QStringLiteral("yyyy/MM/dd"));
    in.dateLabel = dateText(l);
    // With the AP marker the hours run from 1 to 12, so 15:04:09 prints as "03:04:09 PM". Date and
    // time come from the same moment, so they cannot fall on different sides of midnight.
    in.printTime = QLocale::c().toString(now.time(), QStringLiteral("hh:mm:ss AP"));
    in.timeLabel = T(l, u"الوقت", u"Time", u"Zaman");
    in.headers = _columns(l);
    in.openingRow = _rowMaps(table.first());
    // Stops before the last row, which is the totals. With three lines the table has five rows and
    // i takes 1, 2 and 3; with no lines the loop does not run.
    for (int i = 1; i + 1 < table.size(); ++i)
        in.rows.append(_rowMaps(table.at(i)));
    // "All time" needs both ends open. With one end open the missing one prints as "-", for
    // example "From Date 2024/03/01 To Date -".
    if (!start && !end)
        in.periodLine = T(l, u"كل الفترات", u"All time", u"Tüm zamanlar");
    else
        in.periodLine = T(l, u"من تاريخ", u"From Date", u"Başlangıç Tarihi") + QStringLiteral(" ") + _formatDate(start) + QStringLiteral(" ")
                        + T(l, u"إلى تاريخ", u"To Date", u"Bitiş Tarihi") + QStringLiteral(" ") + _formatDate(end);
    in.title = _title(l);
    in.totalsRow = _rowMaps(table.last());
    return in;
}

// ---- the page ----------------------------------------------------------------------------------

void AccountStatementScreen::rebuild()
{
    // The controller can be removed from the registry while the screen is open; the page already
    // shown then stays as it is.
    if (!_controller)
        return;
    const AppLanguage l = activeLanguage();
    const bool desktop = ReportPageFrame::desktopWindow();
    builtDesktop_ = desktop;
    // Anything the page draws from has to be in these inputs, or a change to it will leave the old
    // page standing. The end date is left out because the page does not show it; the filter dialog
    // and the PDF read it from the controller.
    const PageInputs inputs{dataStamp_, _controller->startDate.get(), l, desktop, _selectedColumns, _canExport};
    // A fetch starting or failing over the same statement changes only the status lines: the table
    // of a long statement is not built again for them.
    if (page_ && builtFor_ == inputs) {
        updateStatus();
        return;
    }
    builtFor_ = inputs;
    ReportPageFrame::Args f;
    f.title = desktop ? _displayName : _title(l);
    // The header reads "Employee Account Statement" with the employee's name after it.
    f.section = _displayName;
    f.sectionTitle = _title(l);
    f.desktop = desktop;
    auto *frame = new ReportPageFrame(f, this);
    QVBoxLayout *body = frame->body();
    // progress_ and error_ move to the new frame's widgets here. The old ones belong to the old
    // page and go with it.
    progress_ = new QProgressBar(frame);
    progress_->setObjectName(QStringLiteral("statementProgress"));
    // An empty range makes the bar a busy indicator, as the fetch reports no percentage.
    progress_->setRange(0, 0);
    progress_->setFixedHeight(4);
    progress_->setTextVisible(false);
    body->addWidget(progress_);
    error_ = new QLabel(frame);
    error_->setObjectName(QStringLiteral("statementError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #EF4444;"));
    body->addWidget(error_);
    auto *scope = new QLabel(_scopeText(l), frame);
    scope->setObjectName(QStringLiteral("statementScope"));
    scope->setWordWrap(true);
    body->addWidget(scope);
    // Must follow the creation of both widgets, so that a page built during a fetch, or after a
    // failed one, starts in the right state.
    updateStatus();
    auto *cards = new CustomExplinationGrid(_summaryCards(l, _controller->data.get()), false, frame);
    cards->setObjectName(QStringLiteral("statementSummary"));
    body->addWidget(cards);
    body->addSpacing(24);
    body->addWidget(_statementSection(desktop, frame));
    body->addSpacing(24);
    // deleteLater keeps the old page alive until control returns to the event loop, so a handler
    // of one of its own widgets that is still running can finish.
    if (page_)
        page_->deleteLater();
    page_ = frame;
    root_->addWidget(frame);
}

// Changes the present page's widgets in place. The statement on show stays visible during a fetch
// and after a failed one, with the bar or the message above it.
void AccountStatementScreen::updateStatus()
{
    if (!_controller || !progress_ || !error_)
        return;
    progress_->setVisible(_controller->isLoading.get());
    error_->setText(_controller->error.get());
    error_->setVisible(!_controller->error.get().isEmpty());
}

// Builds the desktop table or the mobile card list. Both get the same three handlers, so
// filtering, column choice and export behave alike in the two layouts.
QWidget *AccountStatementScreen::_statementSection(bool desktop, QWidget *parent)
{
    const AppLanguage l = activeLanguage();
    QPointer<AccountStatementScreen> self(this);
    const std::function<void(const QStringList &)> onColumns = [self](const QStringList &chosen) {
        if (self)
            self->setSelectedColumns(chosen);
    };
    const std::function<void()> onFilter = [self] {
        if (self)
            self->_openFilterDialog();
    };
    const CustomReportHeader::ExportAction onExport = [self](QString kind) { return exportFrom(self, kind); };
    if (desktop) {
        CustomReportMovementLowerSection::Args a;
        a.title = _title(l);
        a.columns = _columns(l);
        a.selectedColumns = _selectedColumns;
        a.onColumnsChanged = onColumns;
        a.onFilterTap = onFilter;
        a.onExport = onExport;
        a.showExport = _canExport;
        // All rows on one page, each made as the table draws it.
        a.rowSource = _tableSource(l, _controller->data.get(), _controller->startDate.get());
        // The count includes the opening and totals rows. Page size and count are equal, so there
        // is a single page and onPageChanged has nothing to do.
        a.totalCount = a.rowSource->count;
        a.pageSize = std::max(1, a.rowSource->count);
        a.currentPage = 1;
        a.onPageChanged = [](int) {};
        a.hideSelection = true;
        a.sortable = true;
        auto *section = new CustomReportMovementLowerSection(a, parent);
        section->setObjectName(QStringLiteral("statementTableSection"));
        return section;
    }
    CustomReportHeader::Args h;
    h.title = _title(l);
    h.showFilter = true;
    h.onFilterTap = onFilter;
    h.columns = _columns(l);
    h.selectedColumns = _selectedColumns;
    h.onColumnsChanged = onColumns;
    h.onExport = onExport;
    h.showExport = _canExport;
    ReportCardList::Args a;
    a.header = new CustomReportHeader(h);
    // Unlike the desktop table's rows, the cards are all made up front.
    a.items = _mobileCards(l, _controller->data.get());
    a.selectedColumns = _selectedColumns;
    auto *list = new ReportCardList(a, 350, parent);
    list->setObjectName(QStringLiteral("statementCards"));
    return list;
}

void AccountStatementScreen::_openFilterDialog()
{
    if (!_controller)
        return;
    const auto iso = [](const std::optional<QDate> &d) { return d ? CustomFilterDatePickerWidget::dateText(*d) : QString(); };
    // The fields are filled from the period in force, so dates typed into a dialog that was closed
    // without applying do not come back the next time.
    fromDateController.set(iso(_controller->startDate.get()));
    toDateController.set(iso(_controller->endDate.get()));
    QPointer<AccountStatementScreen> self(this);
    // The handlers are made before the dialog exists, so they share this holder, which is filled
    // once the dialog is created. The QPointer in it turns null if the dialog goes before the
    // fetch ends.
    auto dialog = std::make_shared<QPointer<CustomFilterDatePickerWidget>>();
    CustomFilterDatePickerWidget::Args a;
    // The dialog gets pointers to the screen's own text controllers, which is why they are members
    // and not locals: they must outlive this call.
    a.fromDateController = &fromDateController;
    a.toDateController = &toDateController;
    a.title = tx(u"فلترة", u"Filter", u"Filtre");
    a.onApply = [self, dialog] {
        if (!self || !self->_controller)
            return;
        // A blank or unreadable field leaves that end of the period open.
        std::optional<QDate> start = parseField(self->fromDateController.get());
        std::optional<QDate> end = parseField(self->toDateController.get());
        // Ends given the wrong way round are exchanged: from 31 March to 1 March becomes 1 to 31
        // March. With one end open there is nothing to compare.
        if (start && end && *start > *end)
            std::swap(start, end);
        // The dialog closes when the controller's task has finished, not when the button is
        // pressed. The screen is the context object, so the callback is dropped if the screen is
        // destroyed first.
        QCoro::connect(self->_controller->applyDateFilter(start, end), self.data(), [self, dialog] {
            if (self && *dialog)
                ModalLayer::close(*dialog);
        });
    };
    a.onReset = [self, dialog] {
        if (!self || !self->_controller)
            return;
        // The fields are emptied along with the controller's period, since they do not follow it
        // by themselves.
        self->fromDateController.set(QString());
        self->toDateController.set(QString());
        QCoro::connect(self->_controller->resetFilters(), self.data(), [self, dialog] {
            if (self && *dialog)
                ModalLayer::close(*dialog);
        });
    };
    auto *body = new CustomFilterDatePickerWidget(a);
    body->setObjectName(QStringLiteral("statementFilterDialog"));
    *dialog = body;
    startDetached(showFilter(self, body), this);
}

QCoro::Task<void> AccountStatementScreen::_handleExport(QString kind)
{
    if (!_controller)
        co_return;
    QPointer<AccountStatementScreen> self(this);
    const AppLanguage l = activeLanguage();
    // Statement, period and language are copied before the first co_await, so a filter or language
    // change during the export cannot mix two statements in one document.
    const AccountStatementData data = _controller->data.get();
    const std::optional<QDate> start = _controller->startDate.get();
    const std::optional<QDate> end = _controller->endDate.get();
    if (kind != QLatin1String("pdf")) {
        // The spreadsheet and the print are cut to the chosen columns; the rows of a long statement
        // are laid out off the UI thread.
        auto texts = [l, data, start] { return _exportRows(l, data, start); };
        // The worker gets only copies and calls a static function, so it touches neither the
        // screen nor the controller.
        QFuture<QList<QStringList>> building = QtConcurrent::run(std::move(texts));
        const QList<QStringList> rows = co_await building;
        // The screen may have been closed during the wait. The members used below may be read only
        // after this check.
        if (!self)
            co_return;
        co_await Parts::runExport(QPointer<QWidget>(this), kind, QStringLiteral("account_statement"), _columns(l), rows,
                                  _selectedColumns, _title(l));
        co_return;
    }
    // The right is asked for afresh, as _canExport only holds what the last readRoleGates() found.
    if (!Parts::canExportReports())
        co_return;
    // The PDF always holds all six columns; what it carries is made off the UI thread.
    auto make = [l, data, name = _displayName, start, end, now = Clock::now()] { return _pdfInputs(l, data, name, start, end, now); };
    QFuture<AccountStatementInputs> making = QtConcurrent::run(std::move(make));
    AccountStatementInputs inputs = co_await making;
    // The future's copy goes now: the rows are then freed by the worker that writes them, not by
    // this thread once the document is out.
    making = QFuture<AccountStatementInputs>();
    if (!self)
        co_return;
    // The lambda is a coroutine that refers to `inputs`. Both are locals of this coroutine and
    // stay alive until the co_await below ends, so that call must not be detached. It may run only
    // once, because the export moves the contents of `inputs` away.
    const ExportNotice::Exporting exporting = [&inputs]() -> QCoro::Task<ExportResult> {
        // Works on a copy of the exporter, so a test that replaces or clears it during the wait
        // does not disturb the running export.
        const PdfExporter tester = pdfExporterForTests();
        if (tester)
            co_return co_await tester(inputs);
        co_return co_await ReportExportService::exportAccountStatementPdf(std::move(inputs)); // freed by the engine, not here
    };
    // The notice is tied to the screen and not to the page, so a rebuild during the export does
    // not take its widget away.
    co_await ExportNotice::runAndTell(exporting, QPointer<QWidget>(self.data()),
                                      T(l, u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: "));
}
