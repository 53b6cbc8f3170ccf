#include "views/reports/screens/sales_reports/sales_report_screen_frame.h"

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/responsive.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/report_card_list.h"

#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// A page being made in parts: hidden until its last part is made.
struct SalesReportScreenFrame::PageInParts {
    QPointer<QWidget> page;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
    QList<BodyPart> parts;
    int next = 0;
    bool desktop = true;
};

SalesReportScreenFrame::SalesReportScreenFrame(QWidget *parent) : QWidget(parent)
{
    startOperatorScopedGates(this);
}

SalesReportScreenFrame::~SalesReportScreenFrame()
{
    stopOperatorScopedGates();
}

void SalesReportScreenFrame::attachSource(ReportDataController *controller)
{
    source_ = controller;
    connect(controller, &ReportDataController::changed, this, [this] { sourceChanged(); });
    connect(controller, &ReportDataController::filled, this, [this] { sourceFilled(); });
}

void SalesReportScreenFrame::watchPageData(const QList<ObservableBase *> &values, const QList<ObservableBase *> &inPlace)
{
    watchesData_ = true;
    for (ObservableBase *value : values)
        connect(value, &ObservableBase::changed, this, [this] { dataChanged_ = true; });
    for (ObservableBase *value : inPlace)
        connect(value, &ObservableBase::changed, this, [this] { inPlaceChanged_ = true; });
}

bool SalesReportScreenFrame::updateInPlace(QWidget *)
{
    return false;
}

void SalesReportScreenFrame::sourceFilled()
{
    // The rest of a load whose first rows are shown: the page shown takes it in place when only values
    // it can take so changed; a page still being made is made again with the whole.
    if (!dataChanged_ && !building_ && !rebuildLater_.pending() && page_ && (!inPlaceChanged_ || updateInPlace(page_))) {
        inPlaceChanged_ = false;
        showLoadState(page_);
        return;
    }
    scheduleRebuild();
}

void SalesReportScreenFrame::sourceChanged()
{
    if (!watchesData_ || dataChanged_ || inPlaceChanged_ || (!page_ && !building_)) {
        scheduleRebuild();
        return;
    }
    // Only the loading state moved: the page (and the one being made) stay.
    if (page_)
        showLoadState(page_);
    if (building_ && building_->page)
        showLoadState(building_->page);
}

bool SalesReportScreenFrame::pageInTheMaking() const
{
    return building_ != nullptr || rebuildLater_.pending();
}

QList<SalesReportScreenFrame::BodyPart> SalesReportScreenFrame::bodyParts(bool)
{
    return {};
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
    dropPageInParts();
    const bool desktop = desktopNow();
    dataChanged_ = false;
    inPlaceChanged_ = false;
    showPage(SalesPeriodReportParts::page(pageTitle(), body(desktop), desktop, this), desktop);
}

void SalesReportScreenFrame::showPage(QWidget *next, bool desktop)
{
    builtDesktop_ = desktop;
    QWidget *old = std::exchange(page_, next);
    next->setGeometry(rect());
    // Shown in this turn, not at the next one: no frame is drawn without a page.
    next->show();
    if (old) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    updateGeometry();
    afterRebuild();
}

void SalesReportScreenFrame::rebuildInParts()
{
    if (!source_)
        return;
    const bool desktop = desktopNow();
    QList<BodyPart> parts = bodyParts(desktop);
    if (parts.isEmpty()) {
        rebuild();
        return;
    }
    dropPageInParts();
    dataChanged_ = false;
    inPlaceChanged_ = false;
    auto build = std::make_unique<PageInParts>();
    build->content = new QWidget;
    build->column = beginLoadColumn(build->content);
    // Not shown until it is whole; laid out at the frame's size meanwhile.
    build->page = SalesPeriodReportParts::page(pageTitle(), build->content, desktop, this);
    build->page->hide();
    build->page->setGeometry(rect());
    build->parts = std::move(parts);
    build->desktop = desktop;
    building_ = std::move(build);
    nextPart_.schedule();
}

void SalesReportScreenFrame::buildNextPart()
{
    if (!building_ || !building_->page) {
        building_.reset();
        return;
    }
    PageInParts &b = *building_;
    if (b.next == int(b.parts.size())) {
        // A card list still making its first cards (a few a turn) finishes them hidden: added to a
        // shown page, each few would lay the whole page out and paint it again.
        const QList<ReportCardList *> lists = b.page->findChildren<ReportCardList *>();
        if (std::any_of(lists.begin(), lists.end(), [](const ReportCardList *list) { return list->filling(); })) {
            nextPart_.schedule();
            return;
        }
        // The page shown in a turn of its own: the old page's deletion, the new one's layout and its
        // first paint follow it.
        QWidget *next = b.page;
        const bool desktop = b.desktop;
        building_.reset();
        // The loading state may have moved while the parts were made.
        showLoadState(next);
        showPage(next, desktop);
        return;
    }
    b.parts.at(b.next++)(b.column, b.content);
    if (building_.get() != &b)
        return; // the part made the screen drop this page
    // Styled now, in the turn that made them, rather than all at once when the page is shown.
    for (QObject *child : b.content->children())
        if (child->isWidgetType())
            static_cast<QWidget *>(child)->ensurePolished();
    nextPart_.schedule();
}

void SalesReportScreenFrame::dropPageInParts()
{
    if (!building_)
        return;
    if (QWidget *page = building_->page) {
        page->setParent(nullptr);
        page->deleteLater();
    }
    building_.reset();
}

QVBoxLayout *SalesReportScreenFrame::beginLoadColumn(QWidget *content) const
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (!source_)
        return column;
    auto *state = new QWidget(content);
    state->setObjectName(QStringLiteral("salesReportLoadState"));
    auto *stack = new QVBoxLayout(state);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    column->addWidget(state);
    showLoadState(content);
    return column;
}

void SalesReportScreenFrame::showLoadState(QWidget *page) const
{
    auto *state = page ? page->findChild<QWidget *>(QStringLiteral("salesReportLoadState")) : nullptr;
    if (!state || !source_)
        return;
    auto *stack = static_cast<QVBoxLayout *>(state->layout());
    const bool loading = source_->isLoading.get();
    const QString error = source_->errorMessage.get();
    QWidget *bar = state->findChild<QWidget *>(QStringLiteral("salesReportProgress"));
    if (loading && !bar)
        stack->insertWidget(0, SalesPeriodReportParts::progressBar(state));
    else if (!loading && bar)
        delete bar;
    auto *text = state->findChild<QLabel *>(QStringLiteral("salesReportErrorText"));
    if (error.isEmpty() && text)
        delete text;
    else if (!error.isEmpty() && text)
        text->setText(error);
    else if (!error.isEmpty())
        stack->addWidget(SalesPeriodReportParts::errorText(error, state));
    // An empty state takes no room (nor the column's spacing).
    state->setVisible(loading || !error.isEmpty());
}

std::function<void(const QStringList &)> SalesReportScreenFrame::columnsAction()
{
    QPointer<SalesReportScreenFrame> self(this);
    return [self](const QStringList &chosen) {
        if (self)
            self->setSelectedColumns(chosen);
    };
}

QSize SalesReportScreenFrame::sizeHint() const
{
    return page_ ? page_->sizeHint() : QWidget::sizeHint();
}

QSize SalesReportScreenFrame::minimumSizeHint() const
{
    return page_ ? page_->minimumSizeHint() : QWidget::minimumSizeHint();
}

void SalesReportScreenFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Across the desktop width the other layout is built before the old page gets the new size: its
    // tables would first lay out their narrow form of every row. The frame places its page itself
    // (no layout) so that nothing resizes the page before this.
    if (builtDesktop_ && *builtDesktop_ != desktopNow())
        rebuild();
    if (page_)
        page_->setGeometry(rect());
    if (building_ && building_->page)
        building_->page->setGeometry(rect());
}

void SalesReportScreenFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        scheduleRebuild();
    QWidget::changeEvent(event);
}
