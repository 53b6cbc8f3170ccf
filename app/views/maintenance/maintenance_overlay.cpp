/*
 * Covers the application with a maintenance page while the controller is locked and takes the page
 * away when the lock ends. MaintenanceOverlay listens to the controller and creates or drops its
 * MaintenanceScreen in rebuild(). The screen's Retry awaits the check it was given and hands the
 * answer to the controller, whose lock state then decides whether the page stays. The screen can
 * be gone by the time a check returns, so _retry() watches its own lifetime through a QPointer.
 */
#include "views/maintenance/maintenance_overlay.h"

#include "bindings/registry.h"
#include "controllers/maintenance/maintenance_controller.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_button.h"
#include "services/release/release_service.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// Lays the page out without texts; refresh() writes them together with the busy and note states.
// The controller is held by reference and has to outlive the screen.
MaintenanceScreen::MaintenanceScreen(MaintenanceController &controller, Check check, QWidget *parent)
    : QWidget(parent), controller_(controller), check_(std::move(check))
{
    setObjectName(QStringLiteral("MaintenanceScreen"));
    setAutoFillBackground(true); // opaque, in the scaffold colour of the theme
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(16);

    auto *logo = new QLabel(content);
    logo->setObjectName(QStringLiteral("maintenance_logo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png")).scaledToHeight(90, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    auto *badge = new QLabel(QStringLiteral("⚙"), content);
    badge->setObjectName(QStringLiteral("maintenance_badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(72, 72);
    // A radius of 36 px is half of the fixed 72 px size, which turns the square label into a
    // circle.
    badge->setStyleSheet(QStringLiteral("QLabel{border-radius:36px;background:%1;color:white;font-size:32px;}")
                             .arg(ColorsManager::brandBlue().name()));
    column->addWidget(badge, 0, Qt::AlignHCenter);

    title_ = new QLabel(content);
    title_->setObjectName(QStringLiteral("maintenance_title"));
    QFont titleFont(QStringLiteral("Cairo"));
    titleFont.setBold(true);
    titleFont.setPointSize(18);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    body_ = new QLabel(content);
    body_->setObjectName(QStringLiteral("maintenance_body"));
    body_->setWordWrap(true);
    body_->setAlignment(Qt::AlignCenter);
    column->addWidget(body_);

    CustomButton::Args args;
    args.color = ColorsManager::brandBlue();
    args.onTap = [this] { startDetached(_retry(), this); };
    retry_ = new CustomButton(args, content);
    retry_->setObjectName(QStringLiteral("maintenance_retry"));
    column->addWidget(retry_, 0, Qt::AlignHCenter);

    note_ = new QLabel(content);
    note_->setObjectName(QStringLiteral("maintenance_note"));
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignCenter);
    note_->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
    column->addWidget(note_);
    scroll->setWidget(content);

    // The overlay reacts to the lock alone, so the screen listens for itself: the server's message
    // can change while the lock stays on.
    connect(&controller_, &MaintenanceController::changed, this, [this] { refresh(); });
    connect(&activeLanguageObs(), &ObservableBase::changed, this, [this] { refresh(); });
    refresh();
}

void MaintenanceScreen::refresh()
{
    title_->setText(tx(u"قيد الصيانة", u"Under maintenance", u"Bakım çalışması"));
    // A message held by the controller is shown as it is, whatever the language; only the fallback
    // text follows the active one.
    body_->setText(controller_.message().value_or(
        tx(u"التطبيق قيد الصيانة حالياً. يُرجى المحاولة بعد قليل.",
           u"The app is currently under maintenance. Please try again shortly.",
           u"Uygulama şu anda bakımda. Lütfen kısa süre sonra tekrar deneyin.")));
    retry_->setText(tx(u"إعادة المحاولة", u"Retry", u"Tekrar dene"));
    retry_->setLoading(busy_);
    note_->setText(tx(u"لا يزال قيد الصيانة. يُرجى المحاولة بعد قليل.",
                      u"Still under maintenance. Please check back shortly.",
                      u"Hâlâ bakımda. Lütfen kısa süre sonra tekrar kontrol edin."));
    note_->setVisible(stillLocked_);
}

// Runs one check at a time; a call during another returns at once. A left result, or an answer
// that keeps the controller locked, turns the note on. An exception is held back until the button
// is released and then rethrown, so a failing check cannot leave Retry loading; the note stays off
// in that case.
QCoro::Task<void> MaintenanceScreen::_retry()
{
    if (busy_)
        co_return;
    busy_ = true;
    stillLocked_ = false;
    refresh();
    QPointer<MaintenanceScreen> self(this);
    MaintenanceController *controller = &controller_;
    std::exception_ptr thrown;
    // Optional because it must outlive the try block but gets a value only if the check returns:
    // it is empty exactly when thrown is set.
    std::optional<Result<ReleaseCheckData>> result;
    try {
        result.emplace(co_await check_());
    } catch (...) {
        thrown = std::current_exception();
    }
    // The coroutine frame outlives the widget, so no member may be touched after the wait before
    // this test. An exception from the check is dropped as well when the screen is gone.
    if (!self)
        co_return;
    if (!thrown) {
        if (result->isLeft()) {
            stillLocked_ = true;
        } else {
            const ReleaseCheckData answer = result->value();
            controller->applyFromServer(answer.maintenanceEnabled, answer.maintenanceMessage);
            // Listeners of the controller may run inside applyFromServer(), and the overlay's
            // listener drops this screen once the lock is off, hence the second test.
            if (!self)
                co_return;
            if (controller->isLocked())
                stillLocked_ = true;
        }
    }
    busy_ = false;
    refresh();
    if (thrown)
        std::rethrow_exception(thrown);
}

MaintenanceOverlay::MaintenanceOverlay(MaintenanceController &controller, MaintenanceScreen::Check check, QWidget *parent)
    : QWidget(parent), controller_(controller), check_(std::move(check))
{
    setObjectName(QStringLiteral("MaintenanceOverlay"));
    // The service is looked up at each check, so it need not be registered when the overlay is
    // built. The lambda captures nothing, so its coroutine does not depend on the closure staying
    // alive.
    if (!check_)
        check_ = []() -> QCoro::Task<Result<ReleaseCheckData>> {
            co_return co_await Registry::instance().get<ReleaseService>().checkRelease();
        };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&controller_, &MaintenanceController::changed, this, [this] { rebuild(); });
    rebuild();
}

// Brings the overlay in line with the lock and may be called repeatedly in the same state: a
// screen is created once per lock, and screen() is null again after the unlock.
void MaintenanceOverlay::rebuild()
{
    if (controller_.isLocked()) {
        if (!screen_) {
            screen_ = new MaintenanceScreen(controller_, check_, this);
            layout()->addWidget(screen_);
        }
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // A locked overlay without a parent stays unshown; the ParentChange branch of event()
        // calls rebuild() again when it gets one.
        if (parentWidget()) { // never a window of its own
            show();
            raise();
        }
    } else {
        if (screen_) {
            // The unlock can come from the screen's own _retry(), which is still running then, so
            // the deletion waits for the event loop. Clearing the pointer at once lets a new lock
            // build a fresh screen before the old one is deleted.
            screen_->deleteLater();
            screen_ = nullptr;
        }
        hide();
    }
}

bool MaintenanceOverlay::event(QEvent *event)
{
    // Shown by the root view's layout: keep it hidden while maintenance is off.
    if (event->type() == QEvent::ParentChange)
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    // The hide is queued so that it does not happen in the middle of the show being handled. The
    // lock is tested again in the queued call because maintenance may have begun in between, and
    // hiding would then uncover the application.
    if (event->type() == QEvent::Show && !controller_.isLocked())
        QMetaObject::invokeMethod(this, [this] { if (!controller_.isLocked()) hide(); }, Qt::QueuedConnection);
    return QWidget::event(event);
}
