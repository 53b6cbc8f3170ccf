#include "core/widgets/modal_layer.h"

#include "core/utils/completion.h"
#include "core/widgets/overlay_stack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

int &ModalLayer::slideDurationMs()
{
    static int duration = 220;
    return duration;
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
    setFocusPolicy(Qt::StrongFocus);
    previousFocus_ = QApplication::focusWidget();
    card_->setParent(this);
    setGeometry(host->rect());
    host->installEventFilter(this);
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
    if (card_)
        card_->setGeometry(cardGeometry());
    update();
}

void ModalLayer::finish(const QVariant &result)
{
    if (closed_)
        return;
    closed_ = true;
    if (host_)
        host_->removeEventFilter(this);
    hide();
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
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
        relayout();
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
    QColor barrier = options_.barrierColor;
    barrier.setAlphaF(barrier.alphaF() * (options_.placement == Placement::Bottom ? slide_ : 1.0));
    p.fillRect(rect(), barrier);
}

void ModalLayer::mousePressEvent(QMouseEvent *e)
{
    pressOnBarrier_ = card_ && !card_->geometry().contains(e->position().toPoint());
    e->accept();
}

void ModalLayer::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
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
