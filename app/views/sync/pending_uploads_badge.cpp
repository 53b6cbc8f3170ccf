/*
 * Shows a small draggable badge over its parent with the number of queued plus sidelined uploads,
 * and hides it at zero. rebuild recomputes the number whenever the database state, the queue
 * stream or the sidelined counter changes. Dragging only writes the position observable, whose
 * change signal calls place to move the widget. The place where a badge was last dropped is shared
 * by all badges through lastPosition.
 */
#include "views/sync/pending_uploads_badge.h"

#include "services/sync/power_sync_manager.h"
#include "core/helper/image_helper.h"
#include "bindings/registry.h"
#include "core/utils/responsive.h"
#include "services/upload/pending_uploads_service.h"
#include "services/upload/sidelined_uploads_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>

// Lives as long as the process and is empty until a badge has been dragged, so a badge created
// later starts where the previous one was left.
std::optional<QPoint> &PendingUploadsBadge::lastPosition()
{
    static std::optional<QPoint> p;
    return p;
}

// A replaceable source. It may be an empty function or give null when the service is not
// registered, so callers check both and then count 0.
std::function<Observable<int> *()> &PendingUploadsBadge::sidelinedOpCount()
{
    static std::function<Observable<int> *()> source = []() -> Observable<int> * {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<SidelinedUploadsService>())
            return nullptr;
        return &Registry::instance().get<SidelinedUploadsService>().opCountNotifier;
    };
    return source;
}

PendingUploadsBadge::PendingUploadsBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PendingUploadsBadge"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#PendingUploadsBadge { background: rgba(255,92,0,31); border: 0.8px solid rgba(255,92,0,89); "
                                 "border-radius: 14px; } QLabel { color: #FF5C00; font-weight: bold; font-size: 12px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto *icon = new QLabel(this);
    icon->setPixmap(ImageHelper::appSvgImage(QStringLiteral("cloud-upload"), QColor::fromRgba(0xFFFF5C00), 14, 14));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("pending_uploads_count"));
    row->addWidget(icon);
    row->addWidget(label_);
    // Set before the position signal is connected below, so it does not trigger place; rebuild
    // does the placing once there is something to show.
    position.set(lastPosition());
    if (parent)
        parent->installEventFilter(this);
    connect(&PowerSyncManager::isInitializedNotifier(), &ObservableBase::changed, this, &PendingUploadsBadge::rebuild);
    connect(&PowerSyncManager::databaseOpenNotifier(), &ObservableBase::changed, this, &PendingUploadsBadge::rebuild);
    if (Observable<int> *parked = sidelinedOpCount() ? sidelinedOpCount()() : nullptr)
        connect(parked, &ObservableBase::changed, this, &PendingUploadsBadge::rebuild);
    connect(&position, &ObservableBase::changed, this, &PendingUploadsBadge::place);
    rebuild();
}

// show() ends up here too, so no caller can display a badge whose count is zero.
void PendingUploadsBadge::setVisible(bool visible) { QWidget::setVisible(visible && shown_ > 0); }

QString PendingUploadsBadge::text() const { return label_->text(); }

void PendingUploadsBadge::rebuild()
{
    // The queue on disk counts from the opening of the database, connected or not.
    if (!PowerSyncManager::watchSyncStatus()) {
        // deleteLater rather than delete, because rebuild can be running inside this stream's own
        // count signal.
        if (stream_)
            stream_->deleteLater();
        stream_ = nullptr;
        queue_ = 0;
        shown_ = 0;
        hide();
        return;
    }
    if (!stream_) {
        // Starts from the last known summary, so a number can appear before the stream sends its
        // first count.
        queue_ = PendingUploadsService::summaryNotifier().get().operations;
        stream_ = PendingUploadsService::watchPendingCount(this);
        connect(stream_, &PendingCountStream::count, this, [this](int n) {
            queue_ = n;
            rebuild();
        });
    }
    Observable<int> *parked = sidelinedOpCount() ? sidelinedOpCount()() : nullptr;
    // With 3 queued and 2 sidelined the badge shows 5. shown_ must be assigned before setVisible,
    // which reads it.
    shown_ = queue_ + (parked ? parked->get() : 0);
    label_->setText(QString::number(shown_));
    setVisible(shown_ > 0);
    if (shown_ > 0) {
        adjustSize();
        place();
        raise();
    }
}

// The inner max keeps each upper bound from falling below the lower one, which std::clamp does not
// allow. With height 50, top 24 and bottom 0, 50 - 0 - 32 gives 18, so the bound becomes 24 and y
// is 24.
QPoint PendingUploadsBadge::clamp(QPoint p, QSize window, int top, int bottom)
{
    const int x = std::clamp(p.x(), 0, std::max(0, window.width() - kWidth));
    const int y = std::clamp(p.y(), top, std::max(top, window.height() - bottom - 32));
    return {x, y};
}

QPoint PendingUploadsBadge::defaultPosition(QSize window, int top, int bottom)
{
    // On the desktop every page's lower corner holds a form, a list or the rail: the badge stands in the
    // header's band, in the middle, where neither the breadcrumb (at the start) nor the bar's buttons
    // (at the end) reach, whichever the direction.
    if (Responsive::isDesktop(window.width()))
        return {(window.width() - kWidth) / 2, top + 24};
    return {16, window.height() - bottom - 120 - 32};
}

// The badge's own position comes first, then the shared one, then the default. Only the result is
// clamped, not the stored point, so the badge returns to its old place when a shrunken window
// grows again.
QPoint PendingUploadsBadge::positionInUse(QSize window, int top, int bottom) const
{
    const QPoint p = position.get() ? *position.get() : lastPosition() ? *lastPosition() : defaultPosition(window, top, bottom);
    return clamp(p, window, top, bottom);
}

void PendingUploadsBadge::place()
{
    if (QWidget *host = parentWidget())
        move(positionInUse(host->size()));
}

bool PendingUploadsBadge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

// The new parent needs the filter for its resizes. A former parent's events are ignored by the
// comparison in eventFilter.
bool PendingUploadsBadge::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        place();
    }
    return QWidget::event(event);
}

void PendingUploadsBadge::mousePressEvent(QMouseEvent *event)
{
    press_ = event->globalPosition().toPoint();
    start_ = parentWidget() ? positionInUse(parentWidget()->size()) : pos();
    dragging.set(true);
}

void PendingUploadsBadge::mouseMoveEvent(QMouseEvent *event)
{
    if (!press_ || !start_ || !parentWidget())
        return;
    // Adds the whole distance since the press to the starting point, so clamped moves do not add
    // up to an offset. Start (16, 600), press (100, 650) and pointer (130, 640) give (46, 590)
    // before clamping.
    position.set(clamp(*start_ + (event->globalPosition().toPoint() - *press_), parentWidget()->size()));
}

void PendingUploadsBadge::mouseReleaseEvent(QMouseEvent *event)
{
    // A plain tap on a badge that was never moved leaves position empty and stores nothing.
    if (position.get())
        lastPosition() = position.get();
    dragging.set(false);
    // Less than 8 pixels between press and release counts as a tap: a shift of (3, 4) is 5 long
    // and still taps. Computed before press_ is reset.
    const bool tap = press_ && QLineF(*press_, event->globalPosition().toPoint()).length() < 8;
    press_.reset();
    start_.reset();
    // Called last, after the drag state is cleared, so the handler finds the badge at rest.
    if (tap && onTap)
        onTap();
}
