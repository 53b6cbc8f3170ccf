/*
 * Puts short feedback messages on a window one at a time, as a coroutine over state shared by the
 * whole process. A call to show() picks a host, drops the request if the same key is already up,
 * waits for the current bar to leave, then builds a view and calls present(). The view runs itself
 * from there: slide in, display timer, slide out, then closed(), which clears the shared state. A
 * running sequence number tells a finishing bar or call whether the state is still its own. The
 * icon and content widgets only draw what the view hands them.
 */
#include "core/widgets/app_snack_bar.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/bidi_safe_text.h"
#include "core/utils/completion.h"
#include "core/utils/owned_wait.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/overlay_stack.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>


#include <chrono>

namespace {
// Taken off both sides of the host: a host 400 wide gives a card 368 wide.
constexpr int kSideMargin = 16;
constexpr int kTopMargin = 12;
// Room around the card for its shadow (offset 4 down, blur 10).
constexpr QMargins kShadowRoom(10, 10, 10, 14);
}

// The name is also the first part of keyFor()'s key, so bars of different types with the same text
// are not repeats of each other. A value outside the enum gives an empty string.
QString typeName(AppSnackBarType type)
{
    switch (type) {
    case AppSnackBarType::success:
        return QStringLiteral("success");
    case AppSnackBarType::warning:
        return QStringLiteral("warning");
    case AppSnackBarType::danger:
        return QStringLiteral("danger");
    case AppSnackBarType::info:
        return QStringLiteral("info");
    }
    return {};
}

QString toString(AppSnackBarType type) { return QStringLiteral("AppSnackBarType.") + typeName(type); }

// ---- icon and content ----

SnackBarTypeIcon::SnackBarTypeIcon(AppSnackBarType type, QColor color, int size, QWidget *parent)
    : QWidget(parent), type_(type), color_(color)
{
    setObjectName(QStringLiteral("snack_icon"));
    setFixedSize(size, size);
}

// Draws the filled shape first and the white mark over it. All positions are fractions of the
// width, so the mark scales with the icon; the pen is a ninth of the width, 2 at size 18, but
// never thinner than 1.5.
void SnackBarTypeIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width();
    const QRectF box(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    if (type_ == AppSnackBarType::warning) {
        QPainterPath tri;
        tri.moveTo(s / 2, box.top());
        tri.lineTo(box.right(), box.bottom());
        tri.lineTo(box.left(), box.bottom());
        tri.closeSubpath();
        p.drawPath(tri);
    } else {
        p.drawEllipse(box);
    }
    QPen mark(Qt::white, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    switch (type_) {
    case AppSnackBarType::success: {
        QPainterPath check;
        check.moveTo(s * 0.3, s * 0.52);
        check.lineTo(s * 0.45, s * 0.66);
        check.lineTo(s * 0.71, s * 0.38);
        p.drawPath(check);
        break;
    }
    case AppSnackBarType::warning:
        p.drawLine(QPointF(s / 2, s * 0.4), QPointF(s / 2, s * 0.64));
        // With a round-capped pen a single point comes out as a dot as wide as the stroke.
        p.drawPoint(QPointF(s / 2, s * 0.8));
        break;
    case AppSnackBarType::danger:
        p.drawLine(QPointF(s / 2, s * 0.28), QPointF(s / 2, s * 0.56));
        p.drawPoint(QPointF(s / 2, s * 0.72));
        break;
    case AppSnackBarType::info:
        p.drawLine(QPointF(s / 2, s * 0.46), QPointF(s / 2, s * 0.72));
        p.drawPoint(QPointF(s / 2, s * 0.3));
        break;
    }
}

AppSnackBarContent::AppSnackBarContent(const QString &title, const std::optional<QString> &message, AppSnackBarType icon, QColor color, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AppSnackBarContent"));
    // The row follows the layout direction; each text keeps its own (server messages may be English).
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SnackBarTypeIcon(icon, color, 18, this), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *titleLabel = new ClampedLabel(isolatedText(title), 2, this);
    titleLabel->setObjectName(QStringLiteral("snack_title"));
    titleLabel->setFont(TextStyle{QColor(), 13, 600, 0, 0, QStringLiteral("Cairo")}.font(font()));
    titleLabel->setLineHeight(1.35);
    titleLabel->setColor(themed(0xFFE6E9EF, 0xFF212121));
    col->addWidget(titleLabel);
    // A message of spaces alone counts as none, so neither the gap nor an empty label adds to the
    // height.
    if (message && !message->trimmed().isEmpty()) {
        col->addSpacing(3);
        auto *messageLabel = new ClampedLabel(isolatedText(*message), 2, this);
        messageLabel->setObjectName(QStringLiteral("snack_message"));
        messageLabel->setFont(TextStyle{QColor(), 12, 500, 0, 0, QStringLiteral("Cairo")}.font(font()));
        messageLabel->setLineHeight(1.35);
        messageLabel->setColor(themed(0xFFA2A9B4, 0xFF757575));
        col->addWidget(messageLabel);
    }
    // The stretch gives the texts all the width the icon leaves, which the labels need for
    // wrapping.
    row->addLayout(col, 1);
}

// ---- the bar ----

AppSnackBarView::AppSnackBarView(QWidget *host, const QString &title, const std::optional<QString> &message, AppSnackBarType type)
    : QWidget(host), host_(host), title_(title), type_(type), accent_(AppSnackBar::accentFor(type))
{
    setObjectName(QStringLiteral("AppSnackBar"));
    auto *l = new QVBoxLayout(this);
    // The card's padding and the shadow room add up, here 22 left and right, 20 above and 24
    // below, because the widget is larger than the card it paints.
    l->setContentsMargins(QMargins(12, 10, 12, 10) + kShadowRoom);
    l->addWidget(new AppSnackBarContent(title, message, type, accent_, this));
    display_.setSingleShot(true);
    connect(&display_, &QTimer::timeout, this, &AppSnackBarView::requestClose);
    // The host's resizes arrive in eventFilter(), which lays the bar out again for the new width.
    host->installEventFilter(this);
    OverlayStack::place(host, this, OverlayZ::snackBar);
}

// The card's resting place in the host, without the shadow. The layout's margins include the
// shadow room, so the height is asked for the outer width and the room is then taken off: a host
// 400 wide asks for 388, and a layout height of 80 gives a card 56 high. A host narrower than both
// margins gives width 0, not a negative one.
QRect AppSnackBarView::targetGeometry() const
{
    if (!host_)
        return {};
    const int w = std::max(0, host_->width() - 2 * kSideMargin);
    const int outer = w + kShadowRoom.left() + kShadowRoom.right();
    const int h = (layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(outer) : layout()->totalSizeHint().height())
                  - kShadowRoom.top() - kShadowRoom.bottom();
    return {kSideMargin, kTopMargin, w, h};
}

// Places the bar between hidden (0) and resting (1). For a card 56 high the top is 12 at 1, -29 at
// 0.5 and -70 at 0, where the card ends at -14 and its shadow exactly at the window's edge, so
// nothing shows. The geometry is worked out afresh on each call, which lets a resize in mid-slide
// be handled by passing the same value again.
void AppSnackBarView::setSlide(double v)
{
    slide_ = v;
    QRect g = targetGeometry();
    g.moveTop(int(kTopMargin - (1.0 - v) * (g.height() + kTopMargin + kShadowRoom.bottom())));
    setGeometry(g.marginsAdded(kShadowRoom));
}

// The display time starts only once the slide-in has finished, so the bar is up for animationMs
// plus displayMs before it starts to leave. With no animation time it goes straight to its place.
void AppSnackBarView::present()
{
    const AppSnackBar::Timing t = AppSnackBar::timing();
    show();
    if (t.animationMs <= 0) {
        setSlide(1.0);
        display_.start(t.displayMs);
        return;
    }
    setSlide(0.0);
    anim_ = new QVariantAnimation(this);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    anim_->setDuration(t.animationMs);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setSlide(v.toDouble()); });
    connect(anim_, &QVariantAnimation::finished, this, [this, t] {
        // A bar already told to close must not have its display timer started again.
        if (!closing_)
            display_.start(t.displayMs);
    });
    anim_->start();
}

// Called by the display timer, by an upward swipe and by show() for a newer bar; only the first
// call has an effect. The flag is set at once, so show() sees the bar as leaving while it is still
// visible.
void AppSnackBarView::requestClose()
{
    if (closing_)
        return;
    closing_ = true;
    display_.stop();
    const int ms = AppSnackBar::timing().animationMs;
    // Two animations would otherwise both drive setSlide() and pull the bar in opposite
    // directions.
    if (anim_)
        anim_->stop();
    if (ms <= 0) {
        finishClose();
        return;
    }
    auto *out = new QVariantAnimation(this);
    out->setStartValue(slide_);
    out->setEndValue(0.0);
    // A bar caught halfway in leaves from where it is, in proportionate time: at slide 0.4 with
    // 1000 ms it takes 400 ms.
    out->setDuration(int(ms * slide_));
    out->setEasingCurve(QEasingCurve::InCubic);
    connect(out, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setSlide(v.toDouble()); });
    connect(out, &QVariantAnimation::finished, this, &AppSnackBarView::finishClose);
    out->start();
}

void AppSnackBarView::closeNow()
{
    closing_ = true;
    display_.stop();
    finishClose();
}

// Both the slide-out and closeNow() can end up here for the same bar, and the flag keeps closed()
// to a single emission. Deletion is deferred because the caller may be a signal of this widget's
// own timer or animation, or one of its event handlers.
void AppSnackBarView::finishClose()
{
    if (closedEmitted_)
        return;
    closedEmitted_ = true;
    hide();
    emit closed();
    deleteLater();
}

bool AppSnackBarView::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the current slide position, so a bar in motion goes on from there at the new width.
    // The event itself is passed on to the host.
    if (watched == host_ && event->type() == QEvent::Resize)
        setSlide(slide_);
    return QWidget::eventFilter(watched, event);
}

void AppSnackBarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BoxDecoration d;
    d.color = AppSnackBar::_backgroundFor(type_);
    d.borderRadius = BorderRadiusDirectional::all(6);
    d.borderColor = accent_;
    d.borderWidth = 1;
    d.shadows = {{argb(0x12000000), QPointF(0, 4), 10}};
    // Only the inner rectangle is the card; the shadow falls into the room left around it, where
    // the widget's edge would otherwise cut it off.
    d.paint(p, rect().marginsRemoved(kShadowRoom));
}

QRect AppSnackBarView::cardGeometry() const { return geometry().marginsRemoved(kShadowRoom); }

void AppSnackBarView::mousePressEvent(QMouseEvent *e)
{
    pressY_ = int(e->position().y());
    // Accepting the press makes this widget the one that gets the release, and keeps the click
    // from the widgets below.
    e->accept();
}

void AppSnackBarView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // Measured upwards from the press: 40 to 27 is 13 and closes, 40 to 28 is 12 and does not.
    if (pressY_ - e->position().y() > 12)  // swiped up
        requestClose();
}

// ---- the static channel ----

QString AppSnackBar::keyFor(AppSnackBarType type, const QString &title, const std::optional<QString> &message)
{
    // A missing message and an empty one give the same key, such as "success|Saved|".
    return typeName(type) + QLatin1Char('|') + title + QLatin1Char('|') + message.value_or(QString());
}

QColor AppSnackBar::accentFor(AppSnackBarType type)
{
    switch (type) {
    case AppSnackBarType::success:
        return argb(0xFF53B946);
    case AppSnackBarType::warning:
        return argb(0xFFECC638);
    case AppSnackBarType::danger:
        return argb(0xFFE25A4F);
    case AppSnackBarType::info:
        return argb(0xFF5F8BFF);
    }
    return {};
}

QColor AppSnackBar::_backgroundFor(AppSnackBarType type)
{
    switch (type) {
    case AppSnackBarType::success:
        return ColorsManager::greenTint();
    case AppSnackBarType::warning:
        return ColorsManager::yellowTint();
    case AppSnackBarType::danger:
        return ColorsManager::redTint();
    case AppSnackBarType::info:
        return ColorsManager::white();
    }
    return {};
}

// The caller's widget comes first, then the registered default, then the active window. That last
// one is null when no window of the application is active, and show() then does nothing.
QWidget *AppSnackBar::resolveHost(QWidget *context)
{
    if (context)
        return OverlayStack::hostFor(context);
    if (defaultHost_)
        return OverlayStack::hostFor(defaultHost_);
    return QApplication::activeWindow();
}

// The sequence number and the bar pointer stay: the number must keep growing to tell bars apart,
// and a closed bar clears its pointer when it is deleted.
void AppSnackBar::clearState()
{
    _showing = false;
    _currentKey.reset();
}

QCoro::Task<void> AppSnackBar::show(QWidget *context, QString title, AppSnackBarType type, std::optional<QString> message)
{
    // The context is used only here, before the first wait, and the host is held by a guarded
    // pointer, since the window may go while this call is suspended.
    QPointer<QWidget> host = resolveHost(context);
    if (!host)
        co_return;
    const QString key = keyFor(type, title, message);
    // A repeat of the bar on screen is dropped; not of one on its way out (a newer bar asked it to
    // go), which would take the repeat with it.
    if (_showing && _currentKey == key && !(current_ && current_->isClosing()))
        co_return;
    // Another bar is on screen: it is asked to close first (or goes with its window, which it never
    // says). A newer bar that takes the screen while this one waits is not cut short: this one waits
    // for it to run out too, so that no bar is replaced unseen by one asked for before it.
    for (bool first = true; _showing && current_ && !current_->isClosing(); first = false) {
        // The bar that took the screen during the wait may say the same thing, which makes this
        // request a repeat after all.
        if (!first && _currentKey == key)
            co_return;
        auto sink = std::make_unique<Completion>();
        QObject::connect(current_.data(), &AppSnackBarView::closed, sink.get(), [s = sink.get()] { s->complete(); });
        // Without this second way to complete, a bar destroyed along with its window would leave
        // the call waiting forever.
        completeWhenDestroyed(sink.get(), current_.data());
        if (first)
            current_->requestClose();
        co_await awaitCompletion(std::move(sink));
        if (!host)
            co_return;
    }
    // The number is raised before the old bar is closed below. That bar's closed() handler then
    // compares, say, 4 with 5 and leaves the new bar's state alone.
    const int mine = ++_sequence;
    _showing = true;
    _currentKey = key;
    if (current_)
        current_->closeNow();  // never two bars at once
    auto *bar = new AppSnackBarView(host, title, message, type);
    current_ = bar;
    QObject::connect(bar, &AppSnackBarView::closed, bar, [mine] {
        if (mine == _sequence)
            clearState();
    });
    bar->present();
    // The call ends by guardMs, counted from present(), and not by closed(). The check after it
    // lets an overtaken call finish without wiping the key of a newer bar.
    co_await sleepWhileAlive(host, timing_.guardMs);
    if (mine == _sequence)
        clearState();
}

// This and the next three fix the type and move the context last, so that it can be left out and
// the default host used.
QCoro::Task<void> AppSnackBar::success(QString title, std::optional<QString> message, QWidget *context)
{
    return show(context, std::move(title), AppSnackBarType::success, std::move(message));
}

QCoro::Task<void> AppSnackBar::warning(QString title, std::optional<QString> message, QWidget *context)
{
    return show(context, std::move(title), AppSnackBarType::warning, std::move(message));
}

QCoro::Task<void> AppSnackBar::danger(QString title, std::optional<QString> message, QWidget *context)
{
    return show(context, std::move(title), AppSnackBarType::danger, std::move(message));
}

QCoro::Task<void> AppSnackBar::info(QString title, std::optional<QString> message, QWidget *context)
{
    return show(context, std::move(title), AppSnackBarType::info, std::move(message));
}

void showFlushBarMessage(QWidget *context, const QString &text, bool isError)
{
    // The task is dropped on purpose: the coroutine has already started and runs on without anyone
    // awaiting it.
    AppSnackBar::show(context, text, isError ? AppSnackBarType::danger : AppSnackBarType::success);
}

// One set of state for all windows, so a bar in one window also makes way for a bar asked for in
// another.
bool AppSnackBar::_showing = false;
std::optional<QString> AppSnackBar::_currentKey;
int AppSnackBar::_sequence = 0;
AppSnackBar::Timing AppSnackBar::timing_;
QPointer<QWidget> AppSnackBar::defaultHost_;
QPointer<AppSnackBarView> AppSnackBar::current_;
