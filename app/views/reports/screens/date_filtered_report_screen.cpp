/*
 * Builds a report page from the controller's data and redraws it whole whenever something it
 * depends on changes. A derived screen calls attach, which binds the controller and the view right
 * and draws the first page. Later triggers go through scheduleRebuild to rebuild, which takes the
 * title from frame and the content from body. A derived body can start with beginBody and add
 * reportList, whose callbacks lead back to the column choice, the filter dialog and the export.
 * The chosen columns and both rights live in the screen, so they outlast each replaced page.
 */
#include "views/reports/screens/date_filtered_report_screen.h"

#include "controllers/reports/report_data_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/reports/widgets/report_page_frame.h"
#include "views/shell/desktop_layout.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>


// The columns decide the length of the row. With three columns and two values the third cell gets
// an empty text, because value(i) tolerates a missing index; surplus values are dropped.
TableRow reportTableRow(const QStringList &columns, const QStringList &values)
{
    TableRow row;
    row.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        row.append(QVariantMap{{QStringLiteral("label"), columns.at(i)}, {QStringLiteral("value"), values.value(i)}});
    return row;
}

QList<ReportTextMap> reportCardTexts(const QStringList &columns, const QStringList &values)
{
    QList<ReportTextMap> out;
    out.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        out.append(ReportTextMap{{QStringLiteral("label"), columns.at(i)}, {QStringLiteral("value"), values.value(i)}});
    return out;
}

// Leaves an empty layout: frame and body are pure virtual here, so nothing can be drawn before the
// derived object calls attach.
DateFilteredReportScreen::DateFilteredReportScreen(QWidget *parent)
    : QWidget(parent), _pickedFromDate(Clock::now().date()), _pickedToDate(Clock::now().date())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

DateFilteredReportScreen::~DateFilteredReportScreen()
{
    // Done here, while the members that readRoleGates writes still exist.
    stopOperatorScopedGates();
}

// Must not be called from this class's own constructor, since rebuild calls the derived frame and
// body. The right is stored before the gates start because readRoleGates evaluates it.
void DateFilteredReportScreen::attach(ReportDataController *controller, std::function<bool()> viewRight)
{
    report_ = controller;
    viewRight_ = std::move(viewRight);
    connect(controller, &ReportDataController::changed, this, [this] { scheduleRebuild(); });
    // Reads both rights now and at every change of the terminal's operator.
    startOperatorScopedGates(this);
    rebuild();
}

void DateFilteredReportScreen::readRoleGates()
{
    _canExport = SalesPeriodReportParts::canExportReports();
    // An unset function counts as no right and is not called, which would throw.
    canView_ = viewRight_ && viewRight_();
    scheduleRebuild();
}

void DateFilteredReportScreen::setSelectedColumns(const QStringList &columns)
{
    _selectedColumns = columns;
    scheduleRebuild();
}

void DateFilteredReportScreen::scheduleRebuild() { rebuildLater_.schedule(); }

bool DateFilteredReportScreen::desktopNow() const { return ReportPageFrame::desktopFor(this); }

void DateFilteredReportScreen::rebuild()
{
    // The QPointer turns null once the controller is destroyed; the last page then stays as it is.
    if (!report_)
        return;
    const bool desktop = desktopNow();
    // Remembered for resizeEvent, which compares the current width class with the one this page
    // was built for.
    builtDesktop_ = desktop;
    QWidget *next = nullptr;
    if (!canView_) {
        next = reportNoPermissionState(this);
    } else {
        const Frame f = frame();
        ReportPageFrame::Args args;
        args.title = f.title;
        args.section = f.page;
        args.sectionTitle = f.section;
        args.desktopLabelGap = false;
        args.desktop = desktop;
        args.spacing = 16;
        auto *page = new ReportPageFrame(args, this);
        page->body()->addWidget(body(desktop));
        page->body()->addStretch(1);
        next = page;
    }
    ReportPageFrame::replacePage(this, page_, next);
}

// Expects a content widget without a layout and a living controller, which rebuild has checked
// before it calls body. The progress bar and the error can both appear, the bar on top.
QVBoxLayout *DateFilteredReportScreen::beginBody(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (report_->isLoading.get()) {
        auto *bar = new QProgressBar(content);
        bar->setObjectName(QStringLiteral("reportProgress"));
        // Equal minimum and maximum make Qt show a busy indicator instead of a percentage.
        bar->setRange(0, 0);
        bar->setFixedHeight(4);
        bar->setTextVisible(false);
        column->addWidget(bar);
    }
    if (!report_->errorMessage.get().isEmpty()) {
        auto *error = new QLabel(report_->errorMessage.get(), content);
        error->setObjectName(QStringLiteral("reportError"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: #EF4444;"));
        column->addWidget(error);
    }
    return column;
}

std::function<void(const QStringList &)> DateFilteredReportScreen::columnsAction()
{
    QPointer<DateFilteredReportScreen> self(this);
    return [self](const QStringList &chosen) {
        if (self)
            self->setSelectedColumns(chosen);
    };
}

// A missing bound clears its text. The picked days of the calendars are not touched.
void DateFilteredReportScreen::fillDateTexts(std::optional<QDate> from, std::optional<QDate> to)
{
    fromDateController.set(from ? formatDdMmYyyy(*from) : QString());
    toDateController.set(to ? formatDdMmYyyy(*to) : QString());
}

// The arguments come by value so that the coroutine keeps its own copies while it is suspended.
QCoro::Task<void> DateFilteredReportScreen::runExport(QString kind, QString base, QString title, QStringList headers,
                                                      QList<QStringList> rows)
{
    co_await SalesPeriodReportParts::runExport(QPointer<QWidget>(this), kind, base, headers, rows, _selectedColumns, title);
}

namespace {

// A free function taking the pointer by value: the coroutine holds its own copy and doesn't depend
// on the captures of the menu's lambda. If the screen is gone by then, it ends without exporting.
QCoro::Task<void> exportFrom(QPointer<DateFilteredReportScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

} // namespace

QWidget *DateFilteredReportScreen::reportList(ListParts parts, bool desktop, QWidget *content)
{
    QPointer<DateFilteredReportScreen> self(this);
    const std::function<void()> onFilter = [self] {
        if (self)
            startDetached(self->_openFilterDialog(), self);
    };
    const CustomReportHeader::ExportAction onExport = [self](QString kind) { return exportFrom(self, kind); };
    if (desktop) {
        CustomReportMovementLowerSection::Args a;
        a.title = parts.desktopTitle;
        a.columns = parts.columns;
        a.selectedColumns = _selectedColumns;
        a.onColumnsChanged = columnsAction();
        a.onFilterTap = onFilter;
        a.onExport = onExport;
        a.showExport = _canExport;
        // Every row on one page.
        const int count = parts.rowSource ? parts.rowSource->count : int(parts.rows.size());
        // A row source wins over plain rows. The count is read before this point because both are
        // moved from here.
        if (parts.rowSource)
            a.rowSource = std::move(parts.rowSource);
        else
            a.rows = std::move(parts.rows);
        a.cellWidgets = std::move(parts.cellWidgets);
        // Page size and total are the same count, so 2500 rows give one page of 2500 and the page
        // handler has nothing to do.
        a.pageSize = count;
        a.totalCount = count;
        a.currentPage = 1;
        a.onPageChanged = [](int) {};
        a.hideSelection = true;
        a.sortable = true;
        auto *lower = new CustomReportMovementLowerSection(a, content);
        lower->setObjectName(QStringLiteral("reportTableSection"));
        return lower;
    }
    CustomReportHeader::Args h;
    h.title = parts.cardsTitle;
    h.showFilter = true;
    h.onFilterTap = onFilter;
    h.columns = parts.columns;
    h.selectedColumns = _selectedColumns;
    h.onColumnsChanged = columnsAction();
    h.onExport = onExport;
    h.showExport = _canExport;
    ReportCardList::Args l;
    l.header = new CustomReportHeader(h);
    l.selectedColumns = _selectedColumns;
    l.items = std::move(parts.cards);
    auto *list = new ReportCardList(l, 350, content);
    list->setObjectName(QStringLiteral("reportCards"));
    return list;
}

void DateFilteredReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Redraws only when the width class flips, not at every resize step; before the first build
    // there is nothing to compare.
    if (builtDesktop_ && *builtDesktop_ != desktopNow())
        scheduleRebuild();
}

void DateFilteredReportScreen::changeEvent(QEvent *event)
{
    // Texts are set while the page is built, so a new language needs a new page.
    if (event->type() == QEvent::LanguageChange)
        scheduleRebuild();
    QWidget::changeEvent(event);
}
