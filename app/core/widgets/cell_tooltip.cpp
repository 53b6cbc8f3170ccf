#include "core/widgets/cell_tooltip.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kOffset = 24;
constexpr int kMargin = 10;
constexpr int kMaxWidth = 420;
constexpr int kMinHeight = 24;
constexpr int kPadH = 8;
constexpr int kPadV = 4;
}

QPoint CellTooltipLayout::place(const QSize &overlay, const QSize &bubble, const QPoint &target)
{
    const int h = bubble.height();
    const bool fitsBelow = target.y() + kOffset + h <= overlay.height() - kMargin;
    const bool fitsAbove = target.y() - kOffset - h >= kMargin;
    const bool below = fitsBelow == fitsAbove ? true : fitsBelow;
    const int top = below ? std::min(target.y() + kOffset, overlay.height() - kMargin)
                          : std::max(target.y() - kOffset - h, kMargin);
    int left;
    if (overlay.width() < bubble.width() + 2 * kMargin)
        left = (overlay.width() - bubble.width()) / 2;
    else
        left = std::clamp(target.x() - bubble.width() / 2, kMargin, overlay.width() - bubble.width() - kMargin);
    return {left, top};
}

CellTooltipOverlay::CellTooltipOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cell_tooltip_overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

QFont CellTooltipOverlay::bubbleFont() { return appFont(12, 500); }

QSize CellTooltipOverlay::bubbleSize(const QString &message)
{
    QFontMetrics fm(bubbleFont());
    const QRect text = fm.boundingRect(QRect(0, 0, kMaxWidth - 2 * kPadH, 100000), Qt::AlignCenter | Qt::TextWordWrap, message);
    return {std::min(kMaxWidth, text.width() + 2 * kPadH), std::max(kMinHeight, text.height() + 2 * kPadV)};
}

void CellTooltipOverlay::setRequest(std::optional<CellTooltipRequest> request)
{
    request_ = std::move(request);
    update();
}

void CellTooltipOverlay::setOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

QRect CellTooltipOverlay::bubbleRect() const
{
    if (!request_)
        return {};
    const QSize size = bubbleSize(request_->message);
    const QPoint target = mapFromGlobal(request_->anchor.center());
    return QRect(CellTooltipLayout::place(this->size(), size, target), size);
}

void CellTooltipOverlay::paintEvent(QPaintEvent *)
{
    if (!request_ || opacity_ <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRect r = bubbleRect();
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 4, 4);
    p.fillPath(path, withOpacity(argb(0xFF616161), 0.9));
    p.setPen(Qt::white);
    p.setFont(bubbleFont());
    p.drawText(r.adjusted(kPadH, kPadV, -kPadH, -kPadV), Qt::AlignCenter | Qt::TextWordWrap, request_->message);
}

CellTooltipController::Timing &CellTooltipController::timing()
{
    static Timing t;
    return t;
}

CellTooltipController::CellTooltipController(QWidget *host) : QObject(host), host_(host)
{
    overlay_ = new CellTooltipOverlay(host);
    overlay_->setGeometry(host->rect());
    host->installEventFilter(this);
    hideTimer_.setSingleShot(true);
    touchTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, [this] { fadeOut(); });
    connect(&touchTimer_, &QTimer::timeout, this, [this] {
        touchOrigin_.reset();
        showCellTooltip(touchRequest_.message, touchRequest_.anchor);
        hideTimer_.start(timing().touchShownMs);
    });
}

CellTooltipController::~CellTooltipController()
{
    hideTimer_.stop();
    touchTimer_.stop();
}

bool CellTooltipController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host_ && event->type() == QEvent::Resize && overlay_)
        overlay_->setGeometry(host_->rect());
    if (watched == host_ && event->type() == QEvent::Hide) {
        endTouchCellTooltip();
        hideTimer_.stop();
        if (fade_)
            fade_->stop();
        overlay_->hide();
        overlay_->setRequest(std::nullopt);
    }
    return false;
}

std::optional<CellTooltipRequest> CellTooltipController::currentRequest() const { return overlay_->request(); }

QVariantAnimation *CellTooltipController::fade()
{
    if (!fade_) {
        fade_ = new QVariantAnimation(this);
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        connect(fade_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { overlay_->setOpacity(v.toDouble()); });
        connect(fade_, &QVariantAnimation::finished, this, [this] { handleFadeFinished(); });
    }
    return fade_;
}

void CellTooltipController::showCellTooltip(const QString &message, const QRect &anchor)
{
    if (!host_ || !host_->isVisible())
        return;
    hideTimer_.stop();
    overlay_->setRequest(CellTooltipRequest{message, anchor});
    if (!overlay_->isVisible()) {
        overlay_->setGeometry(host_->rect());
        overlay_->show();
        overlay_->raise();
    }
    QVariantAnimation *a = fade();
    const double from = overlay_->opacity();
    fadingOut_ = false;
    a->stop();
    if (from >= 1.0) {
        overlay_->setOpacity(1.0);
        return;
    }
    a->setStartValue(from);
    a->setEndValue(1.0);
    a->setDuration(std::max(1, int(std::lround(timing().fadeInMs * (1.0 - from)))));
    a->start();
}

void CellTooltipController::hideCellTooltip()
{
    hideTimer_.start(timing().hideDelayMs);
}

void CellTooltipController::fadeOut()
{
    if (!host_ || !host_->isVisible() || !overlay_->request())
        return;
    QVariantAnimation *a = fade();
    const double from = overlay_->opacity();
    a->stop();
    fadingOut_ = true;
    a->setStartValue(from);
    a->setEndValue(0.0);
    a->setDuration(std::max(1, int(std::lround(timing().fadeOutMs * from))));
    a->start();
}

void CellTooltipController::handleFadeFinished()
{
    if (!fadingOut_)
        return;
    fadingOut_ = false;
    if (overlay_->isVisible())
        overlay_->hide();
    overlay_->setRequest(std::nullopt);
}

void CellTooltipController::beginTouchCellTooltip(const QString &message, const QRect &anchor, const QPointF &position)
{
    touchOrigin_ = position;
    touchRequest_ = {message, anchor};
    touchTimer_.start(timing().touchPressMs);
}

void CellTooltipController::moveTouchCellTooltip(const QPointF &position)
{
    if (!touchOrigin_)
        return;
    const QPointF d = position - *touchOrigin_;
    if (std::hypot(d.x(), d.y()) > touchSlop)
        endTouchCellTooltip();
}

void CellTooltipController::endTouchCellTooltip()
{
    touchTimer_.stop();
    touchOrigin_.reset();
}
