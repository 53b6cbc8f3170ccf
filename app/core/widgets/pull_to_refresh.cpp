#include "core/widgets/pull_to_refresh.h"

#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_loading_widget.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScroller>
#include <QScrollerProperties>

#include <algorithm>

namespace {
constexpr int kIndicator = 40;   // the indicator's side
constexpr int kRest = 40;        // where it turns while the refresh runs, from the top
} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, QColor color, Refresh onRefresh)
    : QObject(area), area_(area), onRefresh_(std::move(onRefresh))
{
    indicator_ = new QWidget(area);
    indicator_->setObjectName(QStringLiteral("pull_refresh_indicator"));
    indicator_->setAttribute(Qt::WA_StyledBackground);
    indicator_->setFixedSize(kIndicator, kIndicator);
    indicator_->setStyleSheet(QStringLiteral("QWidget#pull_refresh_indicator { background: %1; border: 1px solid %2; border-radius: %3px; }")
                                  .arg(ColorsManager::white().name(), ColorsManager::grayLight200().name())
                                  .arg(kIndicator / 2));
    auto *center = new QHBoxLayout(indicator_);
    center->setContentsMargins(8, 8, 8, 8);
    center->addWidget(new CustomLoadingWidget(22, color, indicator_));
    indicator_->hide();

    // The page can always be pulled down, however short; it never moves sideways.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(area->viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    scroller->setScrollerProperties(props);
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Dragging) {
            dragging_ = true;
            farthest_ = 0;
            return;
        }
        if (!dragging_)
            return;
        dragging_ = false;
        if (farthest_ >= armDistance() && pulled_ >= armDistance() && !refreshing_)
            startDetached(run(), this);
    });
    area->viewport()->installEventFilter(this);
}

double PullToRefresh::armDistance() const { return area_->height() * 0.25; }

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the area is asked for its viewport only for a scroll, never for the events its own
    // destruction sends while it is no longer a scroll area.
    if (event->type() != QEvent::Scroll || watched != area_->viewport())
        return false;
    // The content keeps to its range (no bounce): a pull past the top moves the indicator instead.
    auto *scroll = static_cast<QScrollEvent *>(event);
    area_->horizontalScrollBar()->setValue(int(scroll->contentPos().x()));
    area_->verticalScrollBar()->setValue(int(scroll->contentPos().y()));
    const double down = std::max(0.0, -scroll->overshootDistance().y());
    if (dragging_)
        farthest_ = std::max(farthest_, down);
    showPull(down);
    scroll->accept();
    return true;
}

void PullToRefresh::showPull(double distance)
{
    pulled_ = distance;
    const double y = refreshing_ ? kRest : std::min(distance, armDistance() + kRest) - kIndicator;
    indicator_->move((area_->width() - kIndicator) / 2, int(y));
    indicator_->setVisible(refreshing_ || distance > 0);
    indicator_->raise();
}

QCoro::Task<void> PullToRefresh::run()
{
    QPointer<PullToRefresh> self(this);
    refreshing_ = true;
    showPull(pulled_);
    try {
        co_await onRefresh_();
    } catch (...) {
    }
    if (!self)
        co_return;
    refreshing_ = false;
    showPull(0);
}
