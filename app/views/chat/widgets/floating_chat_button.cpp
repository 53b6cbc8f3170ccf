/*
 * Keeps a round button above the pages and tells a tap from a drag. A press records the pointer
 * and the button's place, each move sets position, and the change signal of position calls
 * place(), which moves the widget. release() ends both a finished and a cancelled press: it stores
 * the place for later buttons, clears the press and opens the assistant after a tap. Until a drag
 * has set a position, the starting place is worked out again from the window and the pages
 * whenever place() runs.
 */
#include "views/chat/widgets/floating_chat_button.h"

#include "views/chat/screens/ai_chat_screen.h"
#include "views/chat/widgets/chat_bubble.h"

#include "controllers/chat/ai_chat_controller.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/responsive.h"
#include "views/shell/header.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

std::optional<QPoint> &FloatingChatButton::savedPosition()
{
    static std::optional<QPoint> saved;
    return saved;
}

std::function<void()> &FloatingChatButton::openAssistantAction()
{
    // Made on the first call and shared by all buttons; assigning through the returned reference
    // replaces the action for each of them.
    static std::function<void()> action = [] {
        AiChatController &controller = AiChatController::ensureRegistered();
        controller.openOrCreateConversation();
        AppNavigator::push(AiChatScreen::kRouteName, new AiChatScreen);
    };
    return action;
}

QPoint FloatingChatButton::_defaultOffset(QSize window, QMargins insets)
{
    // The 160 is measured from the button's lower edge: in a window 800 high without insets, y is
    // 800 - 160 - 56 = 584.
    return {16, window.height() - insets.bottom() - 160 - kSize};
}

QPoint FloatingChatButton::_desktopOffset(QSize window, int pagesTop, bool rtl)
{
    // The header's slot lies inside its 16-pixel padding at the end, vertically centred in its
    // 76-pixel band.
    const int inset = Header::kPadding;
    // In a window 1400 wide read left to right, x is 1400 - 16 - 56 = 1328. The 76-pixel band
    // leaves (76 - 56) / 2 = 10 above the button, so pages that begin at 40 put it at y 50.
    const int x = rtl ? inset : window.width() - inset - kSize;
    return {x, pagesTop + (Header::kBandHeight - kSize) / 2};
}

QPoint FloatingChatButton::_clamp(QPoint point, QSize window, QMargins insets)
{
    // std::clamp needs an upper bound that is not below the lower one. A window 40 wide would give
    // 40 - 56 = -16, so the bound is raised to 0; maxY is held at the top inset in the same way.
    const int maxX = std::max(0, window.width() - kSize);
    const int maxY = std::max(insets.top(), window.height() - insets.bottom() - kSize);
    return {std::clamp(point.x(), 0, maxX), std::clamp(point.y(), insets.top(), maxY)};
}

FloatingChatButton::FloatingChatButton(QWidget *parent) : QWidget(parent), position(savedPosition())
{
    setObjectName(QStringLiteral("FloatingChatButton"));
    // The widget measures 56 + 2 * 6 = 68, with the circle in its middle. place() therefore moves
    // it 6 pixels left and up of buttonPoint(), which speaks of the circle.
    setFixedSize(kSize + 2 * kRoom, kSize + 2 * kRoom);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tx(u"المساعد الصيدلاني من كافيلو", u"Kavelo Pharmacist Assistant", u"Kavelo Eczacı Asistanı"));
    scaleAnimation_ = new QVariantAnimation(this);
    scaleAnimation_->setDuration(80);
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        scale_ = v.toDouble();
        update();
    });
    connect(&position, &ObservableBase::changed, this, [this] { place(); });
    connect(&pressed, &ObservableBase::changed, this, [this] { animateScale(pressed.get() ? kPressedScale : 1.0); });
    if (parent)
        parent->installEventFilter(this);
    // The pages move when a banner above them comes or goes; the starting place follows them.
    if (QStackedWidget *pages = AppNavigator::stack())
        pages->installEventFilter(this);
    place();
}

int FloatingChatButton::pagesTop() const
{
    QStackedWidget *pages = AppNavigator::stack();
    const QWidget *host = parentWidget();
    // Without a stack or a parent, or with the two in different windows, there is no common top to
    // measure from and the pages count as starting at 0.
    if (!pages || !host || pages->window() != host->window())
        return 0;
    return host->mapFromGlobal(pages->mapToGlobal(QPoint(0, 0))).y();
}

QSize FloatingChatButton::windowSize() const
{
    if (const QWidget *host = parentWidget())
        return host->size();
    return window() ? window()->size() : QSize();
}

QPoint FloatingChatButton::buttonPoint() const
{
    const QSize window = windowSize();
    const QPoint start = Responsive::isDesktop(window.width())
                             ? _desktopOffset(window, pagesTop(), QGuiApplication::layoutDirection() == Qt::RightToLeft)
                             : _defaultOffset(window);
    // The clamped point is returned but not written back. A button dragged to x 900 shows at 544
    // in a window 600 wide and returns to 900 once the window is wide enough again.
    const QPoint point = position.get().value_or(savedPosition().value_or(start));
    return _clamp(point, window);
}

void FloatingChatButton::place() { move(buttonPoint() - QPoint(kRoom, kRoom)); }

void FloatingChatButton::animateScale(double to)
{
    // Starting from the current scale_ keeps a quick release from jumping: the circle shrinks from
    // whatever size the press had reached.
    scaleAnimation_->stop();
    scaleAnimation_->setStartValue(scale_);
    scaleAnimation_->setEndValue(to);
    scaleAnimation_->start();
}

bool FloatingChatButton::eventFilter(QObject *watched, QEvent *event)
{
    // Only a resize or a move asks which widget it is: the stack also sends what its pages do while it is
    // being destroyed, when it is no longer a stack to compare with.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        const bool pages = watched == AppNavigator::stack();
        // A move of the parent is left out, because a child's coordinates are relative to it. A
        // move of the pages counts, as it changes pagesTop().
        if ((watched == parentWidget() || pages) && (event->type() == QEvent::Resize || pages))
            place();
    }
    return QWidget::eventFilter(watched, event);
}

bool FloatingChatButton::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        // The constructor could watch only the parent it was given; a new parent must be watched
        // too, or its resizes would go unnoticed.
        parentWidget()->installEventFilter(this);
        place();
    }
    // A press that ends without a release (the button hidden, the mouse taken away) is a cancel.
    if ((event->type() == QEvent::Hide || event->type() == QEvent::UngrabMouse) && pressPointer_)
        release(false, *pressPointer_);
    if (event->type() == QEvent::LayoutDirectionChange)
        place(); // the header's end changes side
    if (event->type() == QEvent::LanguageChange)
        setToolTip(tx(u"المساعد الصيدلاني من كافيلو", u"Kavelo Pharmacist Assistant", u"Kavelo Eczacı Asistanı"));
    return QWidget::event(event);
}

void FloatingChatButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Global coordinates are needed here, since the widget itself travels under the pointer and
    // local ones would shift with it.
    pressPointer_ = event->globalPosition();
    pressStart_ = buttonPoint();
    pressed.set(true);
    event->accept();
}

void FloatingChatButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressPointer_ || !pressStart_)
        return QWidget::mouseMoveEvent(event);
    const QPointF travel = event->globalPosition() - *pressPointer_;
    // Travel is counted from the press, not from the last move, so a pointer dragged past the edge
    // and back meets the button where it left it. From (16, 584), a travel of (30, -20) gives (46,
    // 564).
    position.set(_clamp(*pressStart_ + travel.toPoint(), windowSize()));
    event->accept();
}

void FloatingChatButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressPointer_)
        return QWidget::mouseReleaseEvent(event);
    release(true, event->globalPosition());
    event->accept();
}

// A tap without movement leaves position empty and stores nothing, so the button goes on following
// its starting place. The press is cleared before the assistant opens: if the new page hides the
// button, event() finds no press left to cancel.
void FloatingChatButton::release(bool open, QPointF at)
{
    if (position.get())
        savedPosition() = position.get();
    const QPointF from = pressPointer_.value_or(at);
    pressed.set(false);
    pressPointer_.reset();
    pressStart_.reset();
    const QPointF d = at - from;
    // The straight distance decides: (6, 5) is about 7.8 and opens the chat, (6, 6) is about 8.5
    // and counts as a drag.
    if (open && std::hypot(d.x(), d.y()) < kTapSlop)
        _openAssistant();
}

void FloatingChatButton::_openAssistant()
{
    // Calling an empty std::function would throw, so a cleared action makes the tap do nothing.
    if (openAssistantAction())
        openAssistantAction()();
}

void FloatingChatButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The radius is 28 at rest and 28 * 1.08 = 30.24 when fully pressed; the icon keeps its 28
    // pixels at both.
    const double r = kSize / 2.0 * scale_;
    // Raised: a soft shadow a little below the circle.
    for (int i = 3; i >= 1; --i) {
        QColor shade = QColor::fromRgba(0x14000000);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawEllipse(centre + QPointF(0, 1.5 * i), r + i * 0.6, r + i * 0.6);
    }
    p.setBrush(ChatColors::assistantGreen());
    p.drawEllipse(centre, r, r);
    const QPixmap icon = ImageHelper::appSvgImage(QStringLiteral("support"), QColor(Qt::white), 28, 28);
    p.drawPixmap(QPointF(centre.x() - 14, centre.y() - 14), icon);
}
