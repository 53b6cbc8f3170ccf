/*
 * Lays out a sales report as key figures, charts and a list, and runs its filter dialog and its
 * export. The wording comes from the texts given at construction, the data from the controller set
 * through attachReport; without one, dialog and export end at once. Dates are edited in fields of
 * the screen, payment methods in a copy that reaches the controller only on apply. The export
 * makes its rows on a worker and continues only if the screen still exists.
 */
#include "views/reports/screens/sales_reports/sales_invoice_list_report_screen.h"

#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/pos_compact_table.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"

#include <QCoroFuture>
#include <QFuture>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <memory>

namespace {

// Checks the screen only at the start; _handleExport keeps its own guarded pointer for the time it
// spends waiting.
QCoro::Task<void> exportFrom(QPointer<SalesInvoiceListReportScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

} // namespace

SalesInvoiceListReportScreen::SalesInvoiceListReportScreen(Texts texts, QWidget *parent)
    : SalesReportScreenFrame(parent), texts_(std::move(texts))
{
    // Reads the member, because the parameter has already been moved from at this point.
    setObjectName(texts_.objectName);
}

// Only stores the pointer and redraws nothing.
void SalesInvoiceListReportScreen::attachReport(SalesReportControllerBase *controller)
{
    _controller = controller;
}

QString SalesInvoiceListReportScreen::title(AppLanguage l) const
{
    return SalesPeriodReportParts::text(l, texts_.titleAr, texts_.titleEn, texts_.titleTr);
}

QString SalesInvoiceListReportScreen::pageTitle() const
{
    return title(activeLanguage());
}

std::optional<QDate> SalesInvoiceListReportScreen::_parseDate(const QString &text)
{
    return SalesPeriodReportParts::parseDate(text);
}

QWidget *SalesInvoiceListReportScreen::body(bool desktop)
{
    const AppLanguage l = activeLanguage();
    auto *content = new QWidget;
    QVBoxLayout *column = beginLoadColumn(content);
    auto *figures = new CustomExplinationGrid(_buildReports(l), false, content);
    figures->setObjectName(QStringLiteral("salesReportFigures"));
    column->addWidget(figures);
    // The charts sit between the figures and the list; when there are none, the list follows the
    // figures directly.
    for (QWidget *chart : charts(l, content))
        column->addWidget(chart);
    column->addWidget(list(desktop, content));
    return content;
}

// Builds a table section on desktop and a card list otherwise. Both get the same title, headers,
// column choice, filter and export actions and export right, so a change to one branch usually
// belongs in the other.
QWidget *SalesInvoiceListReportScreen::list(bool desktop, QWidget *parent)
{
    const AppLanguage l = activeLanguage();
    const QString listTitle = SalesPeriodReportParts::text(l, texts_.listAr, texts_.listEn, texts_.listTr);
    QPointer<SalesInvoiceListReportScreen> self(this);
    // The header wants a plain callback, but opening the dialog is a coroutine. Connecting the
    // task to the screen with an empty continuation starts it without anyone waiting for its end.
    const std::function<void()> onFilter = [self] {
        if (self)
            QCoro::connect(self->_openFilterDialog(), self.data(), [] {});
    };
    const CustomReportHeader::ExportAction onExport = [self](QString kind) { return exportFrom(self, kind); };
    if (desktop) {
        CustomReportMovementLowerSection::Args a;
        a.title = listTitle;
        a.columns = headers(l);
        a.selectedColumns = selectedColumns_;
        a.onColumnsChanged = columnsAction();
        a.onFilterTap = onFilter;
        a.onExport = onExport;
        a.showExport = canExport_;
        // One page holds every row: no paging, no search, no sort. The cells of a row are made
        // when the table draws it.
        a.rowSource = _buildDesktopTableData(l);
        // With a controller the count is that of the row source: 250 rows give one page of 250.
        // With 0 rows the total stays 0, but the page size is raised to 1. Without a controller
        // the table counts a single row.
        const int count = _controller ? a.rowSource->count : 1;
        a.totalCount = count;
        a.pageSize = std::max(1, count);
        a.currentPage = 1;
        a.onPageChanged = [](int) {};
        a.hideSelection = true;
        auto *section = new CustomReportMovementLowerSection(a, parent);
        section->setObjectName(texts_.listName + QStringLiteral("Section"));
        // The section may have no table, so the name is set only when there is one.
        if (section->table())
            section->table()->setObjectName(texts_.listName);
        return section;
    }
    CustomReportHeader::Args h;
    h.title = listTitle;
    h.showFilter = true;
    h.onFilterTap = onFilter;
    h.columns = headers(l);
    h.selectedColumns = selectedColumns_;
    h.onColumnsChanged = columnsAction();
    h.onExport = onExport;
    h.showExport = canExport_;
    ReportCardList::Args a;
    a.header = new CustomReportHeader(h);
    a.items = cards(l);
    a.selectedColumns = selectedColumns_;
    auto *cardList = new ReportCardList(a, 350, parent);
    cardList->setObjectName(texts_.listName + QStringLiteral("Cards"));
    return cardList;
}

QCoro::Task<void> SalesInvoiceListReportScreen::_openFilterDialog()
{
    QPointer<SalesInvoiceListReportScreen> self(this);
    if (!_controller)
        co_return;
    // The fields are refilled from the active filter on each opening, so dates typed into a dialog
    // that was closed without applying do not come back.
    fromDateController.set(SalesPeriodReportParts::dateText(_controller->fromDate.get()));
    toDateController.set(SalesPeriodReportParts::dateText(_controller->toDate.get()));
    // The working copy of the payment methods lives with the dialog; closing it any other way than
    // its two buttons applies nothing.
    auto methods = std::make_shared<QStringList>(_controller->selectedPaymentMethods.get());
    // The callbacks and chips are made before the widget they refer to. They share this holder,
    // which is filled once the widget exists and turns null by itself when the dialog is
    // destroyed.
    auto dialog = std::make_shared<QPointer<CustomFilterDatePickerWidget>>();
    const AppLanguage l = activeLanguage();
    CustomFilterDatePickerWidget::Args a;
    a.fromDateController = &fromDateController;
    a.toDateController = &toDateController;
    a.title = SalesPeriodReportParts::text(l, u"فلترة", u"Filter", u"Filtre");
    a.applyObjectName = QStringLiteral("reportFilterApply");
    a.resetObjectName = QStringLiteral("reportFilterReset");
    SalesPeriodReportParts::calendarsAtPickedDates(a, this, &_pickedFromDate, &_pickedToDate);
    a.trailing = SalesPeriodReportParts::paymentMethodChips(methods, dialog, QStringLiteral("salesReportFilterMethods"));
    // The dialog stays open while the reload runs and closes after it, while the screen is there.
    auto closeAfter = [self, dialog] {
        if (self && *dialog)
            ModalLayer::close(*dialog);
    };
    // The dates are read from the field texts at the moment of the tap. Closing is tied to the end
    // of applyDateFilter, with the screen as context, so it does not run once the screen is gone.
    a.onApply = [self, methods, closeAfter] {
        if (!self || !self->_controller)
            return;
        const std::optional<QDate> from = _parseDate(self->fromDateController.get());
        const std::optional<QDate> to = _parseDate(self->toDateController.get());
        QCoro::connect(self->applyDateFilter(from, to, *methods), self.data(), closeAfter);
    };
    a.onReset = [self, methods, dialog, closeAfter] {
        if (!self || !self->_controller)
            return;
        // Both calendars go back to the same present moment, while the fields become empty.
        self->_pickedFromDate = QDateTime::currentDateTime();
        self->_pickedToDate = self->_pickedFromDate;
        self->fromDateController.set(QString());
        self->toDateController.set(QString());
        methods->clear();
        // The dialog is redrawn after the fields and methods are cleared, so it shows the empty
        // filter while the reload is still running.
        if (QPointer<CustomFilterDatePickerWidget> d = *dialog)
            d->rebuild();
        QCoro::connect(self->resetFilters(), self.data(), closeAfter);
    };
    auto *body = new CustomFilterDatePickerWidget(a);
    body->setObjectName(QStringLiteral("salesReportFilterDialog"));
    *dialog = body;
    // The holder must be filled before this point, as the buttons work through it once the dialog
    // shows. No member is touched after the wait, so the screen may disappear during it.
    co_await CustomAlertMixin::showAlert(this, body);
}

QCoro::Task<void> SalesInvoiceListReportScreen::_handleExport(QString kind)
{
    if (!_controller)
        co_return;
    QPointer<SalesInvoiceListReportScreen> self(this);
    // Fixed before the work starts, so the cells, headers and title share one language even if it
    // is switched meanwhile. exportRowsMaker itself runs here on the UI thread; only what it
    // returns runs on the worker.
    const AppLanguage l = activeLanguage();
    // The cells of thousands of rows are made off the UI thread, which meanwhile keeps drawing.
    QFuture<QList<QStringList>> making = QtConcurrent::run(exportRowsMaker(l));
    QList<QStringList> rows = co_await making;
    // Drops the future's hold on the result. The list is implicitly shared, so a second holder
    // could force a full copy as soon as the rows are changed.
    making = QFuture<QList<QStringList>>();
    // The screen can be destroyed while the worker runs, and the call below reads its members.
    if (!self)
        co_return;
    // The export right is read again when the export runs (runExport): the operator of a shared
    // terminal may have changed while the chooser was open.
    co_await SalesPeriodReportParts::runExport(QPointer<QWidget>(this), kind, texts_.fileBase, headers(l), std::move(rows),
                                               selectedColumns_, title(l));
}
