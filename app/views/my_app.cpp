/*
 * Builds the application's root widget, pauses sync while its window is out of sight and asks
 * before the user leaves. The page stack drives the rest: a page that becomes current enters its
 * route, the route observer changes, and the signed-in overlay works out again what it shows.
 * Events of the watched window reach the pause machine through an event filter, which passes on
 * changes of state and not single events. Leaving runs through coroutines that wait for the modal
 * card's answer. Banner and overlays come from factories, with a hidden empty widget where none is
 * given.
 */
#include "views/my_app.h"

#include "views/terminal/terminal_lock_overlay.h"

#include "core/routers/app_navigator.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/theme_manager.h"
#include "core/utils/app_flags.h"
#include "core/utils/responsive.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/overlay_stack.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

// ---------------------------------------------------------------------------------------------
// Pausing sync

SyncPauseMachine::SyncPauseMachine(Hooks hooks, std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent), hooks_(std::move(hooks))
{
    // Single shot, so one pause leads to at most one disconnect; the next one needs a new call of
    // paused().
    timer_.setSingleShot(true);
    timer_.setInterval(delay);
    connect(&timer_, &QTimer::timeout, this, &SyncPauseMachine::onTimer);
}

// Starts the countdown to the disconnect; resumed() within the delay cancels it. With
// sessionInvalidatingObs set or the database closed, neither the count nor the timer starts.
void SyncPauseMachine::paused()
{
    if (sessionInvalidatingObs().get() || !hooks_.isDatabaseOpen())
        return;
    if (hooks_.getPendingUploads) {
        // Counted without waiting; the background scheduler it would wake has nothing to do here.
        auto count = [](std::function<QCoro::Task<int>()> pending) -> QCoro::Task<void> {
            // A count that throws is dropped here, so its failure does not reach whoever reported
            // the pause.
            try {
                co_await pending();
            } catch (...) {
            }
        };
        // The hook goes in as a parameter by value, so the coroutine keeps its own copy; the
        // lambda captures nothing and may end with this function while the count is still running.
        QCoro::connect(count(hooks_.getPendingUploads), this, [] {});
    }
    // Starting a running timer begins the full delay again, so the delay counts from the latest
    // pause.
    timer_.start();
}

// Both conditions are checked a second time, because the session or the database may have changed
// during the delay.
void SyncPauseMachine::onTimer()
{
    if (sessionInvalidatingObs().get() || !hooks_.isDatabaseOpen())
        return;
    // Set before the hook runs, so that disconnectedByPause() is already true for code the hook
    // calls.
    disconnectedByPause_ = true;
    hooks_.disconnect();
}

// Reconnects only what the pause itself disconnected. With the 25 s delay, a return after 10 s
// just stops the timer and calls no hook; a return after 40 s finds the flag set at 25 s, clears
// it and resumes the connection.
void SyncPauseMachine::resumed()
{
    // Stopped ahead of the checks, so a pending disconnect is cancelled even when they end the
    // call.
    timer_.stop();
    if (sessionInvalidatingObs().get() || !hooks_.isDatabaseOpen() || !disconnectedByPause_)
        return;
    disconnectedByPause_ = false;
    hooks_.resumeConnection();
}

// ---------------------------------------------------------------------------------------------
// Exit confirmation

ExitConfirmationCard::ExitConfirmationCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("exit_confirmation"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("exit_title"));
    title_->setFont(ThemeManager::font(18, QFont::Bold));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("exit_message"));
    message_->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    no_ = new QPushButton(this);
    no_->setObjectName(QStringLiteral("exit_no"));
    no_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:8px 20px;}")
                           .arg(ColorsManager::grayLight400().name()));
    yes_ = new QPushButton(this);
    yes_->setObjectName(QStringLiteral("exit_yes"));
    yes_->setStyleSheet(QStringLiteral("QPushButton{background:#E53935;color:white;border-radius:8px;padding:8px 20px;}"));
    buttons->addStretch();
    buttons->addWidget(no_);
    buttons->addWidget(yes_);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addLayout(buttons);
    // The value given to close() is what the co_await in showExitConfirmation() receives.
    connect(no_, &QPushButton::clicked, this, [this] { ModalLayer::close(this, false); });
    connect(yes_, &QPushButton::clicked, this, [this] { ModalLayer::close(this, true); });
    retranslate();
}

// Sets the texts for the active language; the constructor calls it once and changeEvent() again on
// each language change.
void ExitConfirmationCard::retranslate()
{
    title_->setText(tx(u"تأكيد", u"Confirm", u"Onayla"));
    message_->setText(tx(u"هل تريد مغادرة التطبيق ؟", u"Do you want to leave the application?",
                         u"Uygulamadan çıkmak istiyor musunuz?"));
    no_->setText(tx(u"لا", u"No", u"Hayır"));
    yes_->setText(tx(u"نعم", u"Yes", u"Evet"));
}

void ExitConfirmationCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Root view

namespace {
// Hidden from the start, so the layout and the overlay code can treat a piece nobody provided like
// a real one, without null checks.
QWidget *placeholder(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->hide();
    return w;
}

// Takes the factory's widget under the given parent. An empty factory or a null result gives the
// hidden placeholder, and a name the widget already carries is kept.
QWidget *make(const std::function<QWidget *()> &factory, const QString &name, QWidget *parent)
{
    QWidget *w = factory ? factory() : nullptr;
    if (!w)
        return placeholder(name, parent);
    w->setParent(parent);
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    return w;
}

// The home until the start routing exists: the application's name.
QWidget *placeholderHome()
{
    auto *label = new QLabel(QStringLiteral("Kavelo"));
    label->setObjectName(QStringLiteral("SplashScreen"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

// Without parts the overlays are placeholders, and the default isLoggedIn answers false, so the
// signed-in overlay stays hidden.
MyApp::MyApp() : MyApp(Parts{}) {}

MyApp::MyApp(Parts parts, QWidget *parent) : QWidget(parent), parts_(std::move(parts))
{
    setObjectName(QStringLiteral("app_root"));
    setWindowTitle(QStringLiteral("Kavelo"));

    // 1: the sync banner on top of the page stack.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(make(parts_.globalSyncBanner, QStringLiteral("GlobalSyncBanner"), this));
    auto *gate = new TerminalContentGate(this);
    auto *gateLayout = new QVBoxLayout(gate);
    gateLayout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new QStackedWidget(gate);
    navigator_->setObjectName(QStringLiteral("navigator"));
    AppNavigator::setStack(navigator_);
    gateLayout->addWidget(navigator_);
    column->addWidget(gate, 1);

    // 2: the signed-in overlay with the pending-uploads badge and the assistant button.
    signedInOverlay_ = new QWidget(this);
    signedInOverlay_->setObjectName(QStringLiteral("signed_in_overlay"));
    signedInOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pendingUploadsBadge_ = make(parts_.pendingUploadsBadge, QStringLiteral("PendingUploadsBadge"), signedInOverlay_);
    floatingChatButton_ = make(parts_.floatingChatButton, QStringLiteral("FloatingChatButton"), signedInOverlay_);
    // Its badge and button take presses; everywhere else the pages below get them.
    pendingUploadsBadge_->installEventFilter(this);
    floatingChatButton_->installEventFilter(this);
    // 3 and 4: the terminal lock and maintenance, opaque when shown.
    terminalLock_ = make(parts_.terminalLockOverlay, QStringLiteral("TerminalLockOverlay"), this);
    maintenance_ = make(parts_.maintenanceOverlay, QStringLiteral("MaintenanceOverlay"), this);

    OverlayStack::place(this, signedInOverlay_, OverlayZ::floating);
    OverlayStack::place(this, terminalLock_, OverlayZ::terminalLock);
    OverlayStack::place(this, maintenance_, OverlayZ::maintenance);

    syncPause_ = new SyncPauseMachine(parts_.sync, std::chrono::seconds(25), this);

    // These three observers refresh the overlay by themselves. The login state has no signal here,
    // so whoever changes it has to call refreshOverlays().
    connect(&hasOpenedHomeObs(), &ObservableBase::changed, this, [this] { refreshSignedInOverlay(); });
    connect(&initCompleteObs(), &ObservableBase::changed, this, [this] { refreshSignedInOverlay(); });
    connect(&currentRouteObs(), &ObservableBase::changed, this, [this] { refreshSignedInOverlay(); });
    // The index is -1 once the stack is empty; widget() then returns null and no route is entered.
    connect(navigator_, &QStackedWidget::currentChanged, this, [this](int index) {
        if (QWidget *page = navigator_->widget(index))
            routeEntered(page->objectName());
    });

    pushRoute(QStringLiteral("SplashScreen"), parts_.home ? parts_.home() : placeholderHome());
    layoutOverlays();
    refreshSignedInOverlay();
}

MyApp::~MyApp()
{
    // The pointer is null if the window was destroyed first.
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
}

// Shows a page on top of the stack; the page must not be null. Its object name is the route, and
// it is set first because the currentChanged handler reads the route from there.
void MyApp::pushRoute(const QString &name, QWidget *page)
{
    page->setObjectName(name);
    navigator_->addWidget(page);
    if (navigator_->currentWidget() == page)
        routeEntered(name); // the first page is current at once, without a change signal
    else
        navigator_->setCurrentWidget(page);
}

// Removes the topmost page and tells whether it did; the last page stays, so the stack never runs
// empty this way.
bool MyApp::popRoute()
{
    if (navigator_->count() <= 1)
        return false;
    QWidget *top = navigator_->widget(navigator_->count() - 1);
    // The page below becomes current before the top one is taken out, so the route observer moves
    // straight to it: with three pages, index 2 is the top and index 1 is entered.
    navigator_->setCurrentIndex(navigator_->count() - 2);
    navigator_->removeWidget(top);
    // Deleted from the event loop, as the request may come from a button on this very page.
    top->deleteLater();
    return true;
}

// Records the current route. The first route containing "AdsScreen" also sets hasOpenedHomeObs,
// which the signed-in overlay waits for; nothing here sets it back.
void MyApp::routeEntered(const QString &name)
{
    currentRouteObs().set(name);
    if (name.contains(QLatin1String("AdsScreen")))
        hasOpenedHomeObs().set(true);
}

// Shows the overlay when the user is logged in, home has been opened and initialisation is
// complete. On a chat route the chat button is hidden while the badge remains. The input area is
// computed last, since it depends on which children are shown.
void MyApp::refreshSignedInOverlay()
{
    const bool show = parts_.isLoggedIn() && hasOpenedHomeObs().get() && initCompleteObs().get();
    signedInOverlay_->setVisible(show);
    if (!show)
        return;
    const QString route = currentRouteObs().get();
    const bool chat = route.contains(QLatin1String("AiChatScreen")) || route.contains(QLatin1String("ai_chat"));
    if (parts_.pendingUploadsBadge)
        pendingUploadsBadge_->show();
    if (parts_.floatingChatButton)
        floatingChatButton_->setVisible(!chat);
    else
        floatingChatButton_->hide();
    updateSignedInOverlayInput();
}

void MyApp::updateSignedInOverlayInput()
{
    QRegion region;
    // isHidden() and not isVisible(): a child also counts as invisible while its parent is not on
    // screen yet, and would then be missing from the mask.
    for (QWidget *child : {pendingUploadsBadge_, floatingChatButton_})
        if (child && !child->isHidden())
            region += child->geometry();
    // An empty mask would mean the whole overlay, so without a visible child it lets everything through.
    signedInOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
    if (region.isEmpty())
        signedInOverlay_->clearMask();
    else
        signedInOverlay_->setMask(region);
}

// The overlays belong to no layout, so they get the size of the root by hand, and their stacking
// order is renewed.
void MyApp::layoutOverlays()
{
    for (QWidget *layer : overlayLayers())
        layer->setGeometry(rect());
    OverlayStack::restack(this);
}

void MyApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ScreenUtil::measure(QSizeF(window()->size()));
    layoutOverlays();
}

void MyApp::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void MyApp::watchWindow(QWidget *window)
{
    // The filter leaves the old window first, so events of one window at a time count. A null
    // window just ends the watching.
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window)
        window->installEventFilter(this);
}

// On the desktop the application counts as paused while its window is minimised or hidden, and as
// resumed when it is shown again and not minimised.
bool MyApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pendingUploadsBadge_ || watched == floatingChatButton_) {
        const QEvent::Type type = event->type();
        // The mask follows the badge and the button whenever they move, resize, show or hide;
        // otherwise presses would be taken at their old place. The event itself goes on to the
        // widget.
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
            updateSignedInOverlayInput();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == watchedWindow_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowStateChange || type == QEvent::Hide || type == QEvent::Show) {
            const bool paused = !watchedWindow_->isVisible() || watchedWindow_->isMinimized();
            // One minimising can bring several events. The remembered state lets the first through
            // and drops the rest, so paused() and resumed() are called in turn.
            if (paused != windowPaused_) {
                windowPaused_ = paused;
                if (paused)
                    syncPause_->paused();
                else
                    syncPause_->resumed();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<bool>> MyApp::showExitConfirmation()
{
    // The pointer clears itself when the card is destroyed, so a new question is possible after
    // that.
    if (exitDialog_)
        co_return std::nullopt; // already asking
    auto *card = new ExitConfirmationCard;
    exitDialog_ = card;
    ModalLayer::Options options;
    options.maxWidth = 400;
    options.margins = QMargins(24, 24, 24, 24);
    const QVariant result = co_await ModalLayer::open(this, card, options);
    // An invalid result means the card was dismissed without a button.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toBool();
}

// Yes gives true, No gives false, and no answer gives true. This differs from didPopRoute(), where
// no answer leaves the application open.
QCoro::Task<bool> MyApp::handleExitRequest()
{
    const std::optional<bool> answer = co_await showExitConfirmation();
    co_return !answer || *answer; // dismissed: exit as if confirmed
}

// Tries three steps in order: maintenance swallows the request, then a page is popped, and only on
// the last page is the user asked. Yes closes and No stays, both consumed; a dismissed card
// returns false.
QCoro::Task<bool> MyApp::didPopRoute()
{
    if (parts_.isMaintenanceOn && parts_.isMaintenanceOn())
        co_return true;
    if (popRoute())
        co_return true;
    // The view may be destroyed while the question is open, so after the wait it is reached
    // through this pointer.
    QPointer<MyApp> self(this);
    const std::optional<bool> answer = co_await showExitConfirmation();
    if (!answer)
        co_return false;
    if (*answer && self && self->closeApplication)
        self->closeApplication();
    co_return true;
}
