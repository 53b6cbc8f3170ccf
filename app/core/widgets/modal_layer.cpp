#include "core/widgets/modal_layer.h"

#include "core/utils/completion.h"
#include "core/widgets/overlay_stack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <utility>

int &ModalLayer::slideDurationMs()
{
    static int duration = 220;
    return duration;
}

int &ModalLayer::beneathRefreshDelayMs()
{
    static int delay = 250;
    return delay;
}

namespace {

// The second click of a double click whose first click closed a layer: it lands on what lay under
// the layer (the list behind a dialog) and must not act there. Eats the double-click press in the
// window, once, within the double-click time.
class DoubleClickTail : public QObject {
public:
    // Held by the window, so that it goes with it when the window closes first.
    explicit DoubleClickTail(QWidget *window) : QObject(window), window_(window)
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(QApplication::doubleClickInterval(), this, [this] { deleteLater(); });
    }
    ~DoubleClickTail() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (done_ || !widget || !window_ || widget->window() != window_)
            return false;
        // The press of the second click comes as a double click; its release then finds nothing pressed.
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        done_ = true;
        deleteLater();
        return true;
    }

private:
    QPointer<QWidget> window_;
    bool done_ = false;
};

// Copies taken again within this many refresh delays of each other count as one run of changes.
constexpr int kRunGapDelays = 3;
// A page beneath that changed in more runs than this is shown live.
constexpr int kMaxChangesInARow = 4;
// After a repaint of the card (which may hide a change beneath), the copy is taken again within this
// many refresh delays.
constexpr int kPaintedRepaintDelays = 8;
// While a page beneath is drawn afresh, the older layers in it paint their barrier over what is drawn
// beneath them, not their own copy of it.
bool drawingBeneath = false;

// The controls that stand above every barrier (gone ones are dropped as they are met).
QList<QPointer<QAbstractButton>> &standingAbove()
{
    static QList<QPointer<QAbstractButton>> controls;
    return controls;
}
}

void ModalLayer::standAboveBarrier(QAbstractButton *control)
{
    QList<QPointer<QAbstractButton>> &controls = standingAbove();
    controls.removeAll(nullptr);
    if (control && !controls.contains(control))
        controls.append(control);
}

QCoro::Task<QVariant> ModalLayer::open(QWidget *context, QWidget *card, Options options)
{
    QWidget *host = OverlayStack::hostFor(context);
    if (!host) {
        delete card;
        co_return QVariant();
    }
    auto sink = std::make_unique<Completion>();
    new ModalLayer(host, card, std::move(options), sink.get());
    co_return co_await awaitCompletion(std::move(sink));
}

ModalLayer *ModalLayer::of(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *layer = qobject_cast<ModalLayer *>(const_cast<QWidget *>(p)))
            return layer;
    return nullptr;
}

bool ModalLayer::close(const QWidget *inside, const QVariant &result)
{
    ModalLayer *layer = of(inside);
    if (!layer)
        return false;
    layer->finish(result);
    return true;
}

ModalLayer *ModalLayer::topmost(const QWidget *w)
{
    QWidget *host = OverlayStack::hostFor(const_cast<QWidget *>(w));
    if (!host)
        return nullptr;
    ModalLayer *top = nullptr;
    // children() lists in stacking order, the topmost last.
    for (QObject *child : host->children())
        if (auto *layer = qobject_cast<ModalLayer *>(child); layer && !layer->closed_)
            top = layer;
    return top;
}

ModalLayer::ModalLayer(QWidget *host, QWidget *card, Options options, Completion *sink)
    : QWidget(host), host_(host), card_(card), options_(std::move(options)), sink_(sink)
{
    setObjectName(QStringLiteral("ModalLayer"));
    setAttribute(Qt::WA_NoMousePropagation);
    // Not by a click: a click on the barrier or on a control standing above it leaves the keys where
    // they were typed.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true); // the pointing hand over a control that stands above the barrier
    previousFocus_ = QApplication::focusWidget();
    // A click that opened the layer may be the first of a double click: its second does not land on
    // the barrier (which would close the layer at once) nor on the card.
    if (QWidget *w = host->window())
        new DoubleClickTail(w);
    card_->setParent(this);
    setGeometry(host->rect());
    // The window's resizes, repaint requests and paints (see eventFilter).
    qApp->installEventFilter(this);
    refresh_.setSingleShot(true);
    connect(&refresh_, &QTimer::timeout, this, &ModalLayer::refreshBeneath);
    if (options_.barrierColor.alpha() < 255)
        useCopy(copyFromWindow());
    OverlayStack::place(host, this, OverlayZ::modal);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { pullFocusBack(now); });

    if (options_.placement == Placement::Bottom && slideDurationMs() > 0) {
        slide_ = 0;
        auto *anim = new QVariantAnimation(this);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(slideDurationMs());
        anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            slide_ = v.toDouble();
            relayout();
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    relayout();
    show();
    card_->show();
    QWidget *target = card_->focusProxy() ? card_->focusProxy() : card_.data();
    if (target->focusPolicy() == Qt::NoFocus)
        target = this;
    target->setFocus(Qt::PopupFocusReason);
}

ModalLayer::~ModalLayer()
{
    // Destroying the widgets below moves the focus: the layer no longer answers that.
    disconnect(focusWatch_);
    // A layer destroyed with its window still answers its awaiter.
    if (sink_)
        sink_->complete(QVariant());
}

QRect ModalLayer::cardGeometry() const
{
    if (!card_)
        return {};
    Options o = options_;
    if (o.adjust)
        o.adjust(this, o);
    const QRect area = rect().marginsRemoved(o.margins);
    int w = o.width ? *o.width : area.width();
    w = std::max(0, std::min({w, o.maxWidth, area.width()}));
    int preferred = card_->hasHeightForWidth() ? card_->heightForWidth(w) : card_->sizeHint().height();
    if (preferred < 0)
        preferred = card_->sizeHint().height();
    const int h = std::max(0, std::min({preferred, o.maxHeight, area.height()}));
    if (o.placement == Placement::Bottom) {
        const int x = area.left() + (area.width() - w) / 2;
        const int y = area.bottom() + 1 - h + int((1.0 - slide_) * h);
        return {x, y, w, h};
    }
    return {area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h};
}

void ModalLayer::relayout()
{
    if (!card_) {
        update();
        return;
    }
    const QRect before = card_->geometry();
    card_->setGeometry(cardGeometry());
    // The barrier is even: only where the card was and is changes, unless it is still fading in.
    if (options_.placement == Placement::Bottom && slide_ < 1.0)
        update();
    else
        update(QRegion(before) + card_->geometry());
}

QPixmap ModalLayer::copyFromWindow() const
{
    QWidget *win = host_;
    if (!win || !win->isWindow() || !win->isVisible() || !win->testAttribute(Qt::WA_Mapped))
        return {};
    QWindow *handle = win->windowHandle();
    if (!handle || !handle->isExposed())
        return {};
    // What waits to be painted is painted first, so the copy shows the page as it is now.
    QCoreApplication::sendPostedEvents(win, QEvent::UpdateRequest);
    QBackingStore *store = win->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return renderBeneath();
    const QImage &shown = *static_cast<const QImage *>(device);
    const qreal ratio = win->devicePixelRatioF();
    if (shown.size() != (QSizeF(win->size()) * ratio).toSize())
        return renderBeneath();
    // A copy of its own: the window goes on painting into its image.
    QPixmap copy = QPixmap::fromImage(shown.copy());
    copy.setDevicePixelRatio(ratio);
    return copy;
}

QPixmap ModalLayer::renderBeneath() const
{
    if (!host_ || host_->size().isEmpty())
        return {};
    const qreal ratio = host_->devicePixelRatioF();
    QPixmap copy((QSizeF(host_->size()) * ratio).toSize());
    copy.setDevicePixelRatio(ratio);
    copy.fill(host_->palette().color(QPalette::Window));
    QPainter painter(&copy);
    const bool outer = std::exchange(drawingBeneath, true);
    host_->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // children() lists in stacking order: what lies beneath this layer comes before it.
    for (QObject *child : host_->children()) {
        if (child == this)
            break;
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && w->isVisible())
            w->render(&painter, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    drawingBeneath = outer;
    return copy;
}

void ModalLayer::useCopy(QPixmap copy)
{
    if (copy.isNull()) {
        dropCopy();
        return;
    }
    beneath_ = std::move(copy);
    dimmed_ = beneath_;
    QPainter painter(&dimmed_);
    painter.fillRect(QRect(QPoint(), dimmed_.deviceIndependentSize().toSize()), options_.barrierColor);
    painter.end();
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    ownRepaint_ = true;
    update();
}

void ModalLayer::dropCopy()
{
    if (beneath_.isNull())
        return;
    beneath_ = QPixmap();
    dimmed_ = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void ModalLayer::refreshBeneath()
{
    refresh_.stop();
    if (closed_ || showsLive_ || !host_ || !host_->isVisible())
        return;
    staleWhileCovered_ = false;
    lastRefresh_.start();
    useCopy(renderBeneath());
}

void ModalLayer::syncEnded(bool painted)
{
    if (closed_ || beneath_.isNull())
        return;
    if (ownRepaint_) {
        // The repaint that showed a new copy.
        ownRepaint_ = false;
        if (painted)
            return;
    }
    // Under a newer layer nothing of this one shows: the copy is taken again once that one goes.
    if (topmost(this) != this) {
        staleWhileCovered_ = true;
        return;
    }
    if (painted) {
        // The card or an overlay above painted: the page beneath may have changed in the same repaint.
        planRefresh(kPaintedRepaintDelays * beneathRefreshDelayMs());
        return;
    }
    if (refresh_.isActive() && refresh_.remainingTime() <= beneathRefreshDelayMs())
        return;
    const bool sameRun = lastRefresh_.isValid() && lastRefresh_.elapsed() < kRunGapDelays * beneathRefreshDelayMs();
    changesInARow_ = sameRun ? changesInARow_ + 1 : 1;
    if (changesInARow_ > kMaxChangesInARow) {
        // A page that keeps changing (a progress, a live list) is shown as it changes.
        showsLive_ = true;
        refresh_.stop();
        dropCopy();
        return;
    }
    planRefresh(beneathRefreshDelayMs());
}

void ModalLayer::planRefresh(int ms)
{
    if (!refresh_.isActive() || refresh_.remainingTime() > ms)
        refresh_.start(ms);
}

void ModalLayer::uncovered()
{
    if (staleWhileCovered_) {
        staleWhileCovered_ = false;
        syncEnded(false);
    }
}

bool ModalLayer::paintsOver(const QWidget *w) const
{
    // The window's child that w sits in: this layer, an overlay above it or the page beneath.
    const QWidget *top = w;
    while (top && top->parentWidget() != host_)
        top = top->parentWidget();
    if (!top)
        return false;
    if (top == this)
        return true;
    const QObjectList &children = host_->children();
    return children.indexOf(const_cast<QWidget *>(top)) > children.indexOf(const_cast<ModalLayer *>(this));
}

QList<std::pair<QAbstractButton *, QRect>> ModalLayer::controlsAbove() const
{
    QList<std::pair<QAbstractButton *, QRect>> out;
    if (!host_)
        return out;
    for (const QPointer<QAbstractButton> &control : standingAbove()) {
        if (!control || !control->isVisible() || control->window() != host_->window() || paintsOver(control))
            continue;
        // Where it is drawn: inside every part that holds it.
        QRect shown(control->mapTo(host_, QPoint(0, 0)), control->size());
        for (QWidget *p = control->parentWidget(); p && p != host_; p = p->parentWidget())
            shown &= QRect(p->mapTo(host_, QPoint(0, 0)), p->size());
        shown = QRect(mapFrom(host_.data(), shown.topLeft()), shown.size());
        if (!shown.isEmpty())
            out.append({control.data(), shown});
    }
    return out;
}

QRegion ModalLayer::aboveRegion() const
{
    QRegion region;
    for (const auto &[control, shown] : controlsAbove())
        region += shown;
    return region;
}

QAbstractButton *ModalLayer::controlAt(QPoint at) const
{
    if (card_ && card_->geometry().contains(at))
        return nullptr;
    for (const auto &[control, shown] : controlsAbove())
        if (shown.contains(at) && control->isEnabled())
            return control;
    return nullptr;
}

void ModalLayer::finish(const QVariant &result)
{
    if (closed_)
        return;
    closed_ = true;
    qApp->removeEventFilter(this);
    refresh_.stop();
    // A click that closed the layer may be the first of a double click: its second goes nowhere.
    if (QWidget *w = window(); w && w != this)
        new DoubleClickTail(w);
    hide();
    if (ModalLayer *below = host_ ? topmost(host_) : nullptr)
        below->uncovered();
    if (previousFocus_ && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::PopupFocusReason);
    emit finished(result);
    if (sink_)
        sink_->complete(result);
    deleteLater();
}

void ModalLayer::pullFocusBack(QWidget *now)
{
    if (closed_ || !now || !card_ || topmost(this) != this)
        return;
    if (now == this || isAncestorOf(now))
        return;
    // Focus must not reach the page (or an older layer) under the barrier.
    if (now->window() == window())
        (card_->focusProxy() ? card_->focusProxy() : card_.data())->setFocus(Qt::PopupFocusReason);
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == host_ && !closed_) {
            setGeometry(host_->rect());
            relayout();
            // The page beneath is laid out anew: shown through the barrier until it is copied again.
            if (!beneath_.isNull()) {
                dropCopy();
                refresh_.start(0);
            }
        }
        break;
    case QEvent::UpdateRequest:
        // A repaint of the window that paints nothing of this layer or above repainted only what the
        // layer covers.
        if (watched == host_ && !beneath_.isNull() && !watchingSync_) {
            watchingSync_ = true;
            paintedInSync_ = false;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    watchingSync_ = false;
                    syncEnded(paintedInSync_);
                },
                Qt::QueuedConnection);
        }
        break;
    case QEvent::Paint:
        if (watchingSync_ && watched->isWidgetType() && paintsOver(static_cast<QWidget *>(watched)))
            paintedInSync_ = true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool ModalLayer::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && !closed_)
        relayout();
    return QWidget::event(event);
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // What stands above the barrier is left out of it: the page's own pixels show there.
    const QRegion above = aboveRegion();
    const QRegion shaded = QRegion(rect()) - above;
    if (!beneath_.isNull() && !drawingBeneath) {
        if (options_.placement != Placement::Bottom || slide_ >= 1.0) {
            p.setClipRegion(shaded);
            p.drawPixmap(0, 0, dimmed_);
            if (!above.isEmpty()) {
                p.setClipRegion(above);
                p.drawPixmap(0, 0, beneath_);
            }
            return;
        }
        p.drawPixmap(0, 0, beneath_);
    }
    QColor barrier = options_.barrierColor;
    barrier.setAlphaF(barrier.alphaF() * (options_.placement == Placement::Bottom ? slide_ : 1.0));
    p.setClipRegion(shaded);
    p.fillRect(rect(), barrier);
}

void ModalLayer::mousePressEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    pressedAbove_ = e->button() == Qt::LeftButton ? controlAt(at) : nullptr;
    pressOnBarrier_ = card_ && !card_->geometry().contains(at) && !pressedAbove_;
    e->accept();
}

void ModalLayer::mouseMoveEvent(QMouseEvent *e)
{
    const bool overControl = controlAt(e->position().toPoint()) != nullptr;
    if (overControl != (cursor().shape() == Qt::PointingHandCursor))
        setCursor(overControl ? Qt::PointingHandCursor : Qt::ArrowCursor);
    e->accept();
}

void ModalLayer::changeEvent(QEvent *e)
{
    if ((e->type() == QEvent::LanguageChange || e->type() == QEvent::LayoutDirectionChange) && !closed_ && !beneath_.isNull()) {
        // Shown through the barrier meanwhile.
        dropCopy();
        planRefresh(beneathRefreshDelayMs());
    }
    QWidget::changeEvent(e);
}

void ModalLayer::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // A click on a control standing above the barrier is the control's; the layer stays open.
    if (QPointer<QAbstractButton> control = std::exchange(pressedAbove_, nullptr)) {
        pressOnBarrier_ = false;
        if (controlAt(e->position().toPoint()) == control)
            control->click();
        return;
    }
    if (pressOnBarrier_ && options_.barrierDismissible && card_ && !card_->geometry().contains(e->position().toPoint()))
        finish(QVariant());
    pressOnBarrier_ = false;
}

void ModalLayer::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && options_.escapeDismisses) {
        finish(QVariant());
        return;
    }
    // Keys never travel past the layer to the page below.
    e->accept();
}
