#include "views/reports/screens/sales_reports/sales_report_screen_frame.h"

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/responsive.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

SalesReportScreenFrame::SalesReportScreenFrame(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    startOperatorScopedGates(this);
    installEventFilter(this);
}

SalesReportScreenFrame::~SalesReportScreenFrame()
{
    stopOperatorScopedGates();
}

void SalesReportScreenFrame::attachSource(ReportDataController *controller)
{
    source_ = controller;
    connect(controller, &ReportDataController::changed, this, [this] { scheduleRebuild(); });
}

void SalesReportScreenFrame::readRoleGates()
{
    const bool can = SalesPeriodReportParts::canExportReports();
    if (can == canExport_)
        return;
    canExport_ = can;
    if (page_)
        rebuild();
}

void SalesReportScreenFrame::setSelectedColumns(const QStringList &columns)
{
    selectedColumns_ = columns;
    rebuild();
}

void SalesReportScreenFrame::scheduleRebuild() { rebuildLater_.schedule(); }

bool SalesReportScreenFrame::desktopNow() const
{
    // Not placed yet: the window the navigator shows pages in.
    if (unplaced())
        return Responsive::isDesktop(AppNavigator::stack()->window()->width());
    return Responsive::isDesktop(this);
}

bool SalesReportScreenFrame::unplaced() const
{
    return isWindow() && !isVisible() && AppNavigator::stack();
}

int SalesReportScreenFrame::pageWidth() const
{
    return unplaced() ? AppNavigator::stack()->width() : width();
}

void SalesReportScreenFrame::rebuild()
{
    if (!source_)
        return;
    const bool desktop = desktopNow();
    builtDesktop_ = desktop;
    QWidget *next = SalesPeriodReportParts::page(pageTitle(), body(desktop), desktop, this);
    ReportPageFrame::replacePage(this, page_, next);
    afterRebuild();
}

QVBoxLayout *SalesReportScreenFrame::beginLoadColumn(QWidget *content) const
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (!source_)
        return column;
    if (source_->isLoading.get())
        column->addWidget(SalesPeriodReportParts::progressBar(content));
    if (!source_->errorMessage.get().isEmpty())
        column->addWidget(SalesPeriodReportParts::errorText(source_->errorMessage.get(), content));
    return column;
}

std::function<void(const QStringList &)> SalesReportScreenFrame::columnsAction()
{
    QPointer<SalesReportScreenFrame> self(this);
    return [self](const QStringList &chosen) {
        if (self)
            self->setSelectedColumns(chosen);
    };
}

bool SalesReportScreenFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A resize across the desktop width builds the other layout before the layout hands the old page
    // its new size: the old page's tables would first lay out their narrow form of every row.
    if (watched == this && event->type() == QEvent::Resize && builtDesktop_ && *builtDesktop_ != desktopNow())
        rebuild();
    return QWidget::eventFilter(watched, event);
}

void SalesReportScreenFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (builtDesktop_ && *builtDesktop_ != desktopNow())
        scheduleRebuild();
}

void SalesReportScreenFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        scheduleRebuild();
    QWidget::changeEvent(event);
}
