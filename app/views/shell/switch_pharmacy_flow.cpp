/*
 * Carries out the guarded ways of leaving a session: switching pharmacy, and signing out on this
 * device when the server did not confirm. Both ask the user first, then run the unsynced-changes
 * guard, then show a blocking progress card while the controller works, and finally either replace
 * the screens or show an error bar. Widgets and the controller can be destroyed during any
 * co_await, so they are held in QPointers and checked again afterwards. Error text travels through
 * the shared AuthController, which is read first and cleared after.
 */
#include "views/shell/switch_pharmacy_flow.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "views/shell/shell_session.h"
#include "core/utils/app_flags.h"
#include "core/utils/completion.h"
#include "core/utils/detach.h"
#include "core/utils/session_teardown.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "services/auth/auth_service.h"
#include "views/auth/login_screen.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

AuthController *authController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
        return nullptr;
    return &Registry::instance().get<AuthController>();
}

QString somethingWentWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }

// The name is used only when there is a target and its name is not empty. A target without a name
// gets the same wording as no target, which announces the selection screen.
ConfirmDialogArgs switchConfirmArgs(bool hasTarget, const QString &name)
{
    ConfirmDialogArgs args;
    if (hasTarget && !name.isEmpty())
        args.message = tx(u"سيتم مسح بيانات الصيدلية الحالية من الجهاز والانتقال إلى «", u"We’ll clear the current pharmacy’s local data and switch you to «",
                          u"Mevcut eczanenin yerel verileri temizlenecek ve «")
            + name
            + tx(u"». حسابك سيبقى مسجَّل الدخول.", u"». You’ll stay signed in.",
                 u"» eczanesine geçeceksiniz. Oturumunuz açık kalacaktır.");
    else
        args.message = tx(u"سيتم مسح بيانات الصيدلية الحالية من الجهاز والانتقال إلى شاشة اختيار الصيدلية. حسابك سيبقى مسجَّل الدخول.",
                          u"We’ll clear the current pharmacy’s local data and take you to the pharmacy selection screen. You’ll stay signed in.",
                          u"Mevcut eczanenin yerel verileri temizlenecek ve sizi eczane seçim ekranına götüreceğiz. Oturumunuz açık kalacaktır.");
    args.confirmText = tx(u"تغيير المؤسسة", u"Switch Pharmacy", u"Eczane Değiştir");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    return args;
}

ConfirmDialogArgs localSignOutArgs(const QString &serverMessage)
{
    ConfirmDialogArgs args;
    args.message = tx(u"هل تريد تسجيل الخروج من هذا الجهاز فقط؟ قد يبقى حسابك مسجَّل الدخول على الخادم، وسيُطلب منك تحرير الجلسة عند تسجيل الدخول من جهاز آخر.",
                      u"Sign out on this device only? Your account may stay signed in on the server, and signing in on another device will ask you to release that session.",
                      u"Yalnızca bu cihazda oturum kapatılsın mı? Hesabınız sunucuda açık kalabilir; başka bir cihazdan girişte bu oturumu serbest bırakmanız istenecek.");
    // A server message of only whitespace adds no warning note.
    if (!serverMessage.trimmed().isEmpty())
        args.warningNote = serverMessage.trimmed();
    args.confirmText = tx(u"الخروج من هذا الجهاز", u"Sign out on this device", u"Bu cihazda çıkış yap");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    return args;
}

// Turns the operation's result into a completion of the slot, with an exception counting as false.
// The slot may be gone by then, because the time limit can end the wait first; the late result is
// then dropped. Taking the operation by value keeps its captures alive in this coroutine's frame
// while it runs.
QCoro::Task<void> completeWith(std::function<QCoro::Task<bool>()> operation, QPointer<Completion> slot)
{
    bool value = false;
    try {
        value = co_await operation();
    } catch (...) {
        value = false;
    }
    if (slot)
        slot->complete(value);
}

// Exists so that the open dialog can run detached: the by-value parameters live in this frame
// after the function that opened the dialog has returned.
QCoro::Task<void> holdDialog(QPointer<QWidget> context, QWidget *card, ModalLayer::Options options)
{
    co_await ModalLayer::open(context, card, options);
}

// The guard through the session, an error counting as "do not go on".
QCoro::Task<bool> guardPasses(QString reason)
{
    // Copied so that replacing or resetting the session while the guard is suspended does not
    // destroy the function being run. An unset guard lets the flow go on, while a throwing one
    // stops it.
    const auto guard = ShellSession::instance().ensureUnsyncedChangesBackedUp;
    if (!guard)
        co_return true;
    bool passes = false;
    try {
        passes = co_await guard(reason);
    } catch (...) {
        passes = false;
    }
    co_return passes;
}

// Signs out without asking the server, reporting through the controller's own fields and
// changed(). The controller must be alive on entry; after that it is checked after each await, and
// its disappearance ends the work with false.
QCoro::Task<bool> runLocalSignOut(QPointer<AuthController> auth)
{
    std::exception_ptr error;
    try {
        auth->isLoading = true;
        auth->errorMessage.clear();
        emit auth->changed();
        std::optional<QString> ownerId;
        // The owner id is taken before clearAuth(), since the stored user may be gone afterwards.
        // The controller's in-memory user is the fallback, and with neither the id stays nullopt.
        const std::optional<User> stored = auth->service().getCurrentUser();
        if (stored && stored->id)
            ownerId = stored->id;
        else if (auth->user && auth->user->id)
            ownerId = auth->user->id;
        co_await auth->service().clearAuth();
        if (!auth)
            co_return false;
        co_await auth->cleanupPowerSyncControllers();
        if (!auth)
            co_return false;
        AuthController *controller = auth.data();
        const SessionTeardown::Action close = [controller, ownerId] { return controller->closePowerSync(ownerId); };
        // The close step is given a limit, and any status other than ok is only logged. By now the
        // stored sign-in has been cleared, so a slow or failed close must not keep the user signed
        // in.
        const TeardownStepResult closed = co_await SessionTeardown::step(QStringLiteral("powersync.close"), close,
                                                                         AuthController::teardownLimits().closeMs);
        if (closed.status != TeardownStepStatus::ok)
            qInfo().noquote() << QStringLiteral("⚠️ ") + closed.toString() + QStringLiteral(" during local sign-out — proceeding");
        if (!auth)
            co_return false;
        auth->user.reset();
        auth->isLoggedIn = false;
        auth->successMessage = tx(u"تم تسجيل الخروج من هذا الجهاز", u"Signed out on this device", u"Bu cihazda oturum kapatıldı");
        auth->isLoading = false;
        emit auth->changed();
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!auth)
        co_return false;
    // Reached only after an exception. The loading flag has to be lowered here too, or listeners
    // would keep showing the sign-out as running.
    auth->errorMessage = SessionTeardown::describe(error);
    auth->isLoading = false;
    emit auth->changed();
    co_return false;
}

} // namespace

// Reading also clears, so a message is handed out once. The copy is made before
// clearAllMessages(), and the result is empty without a controller or an error.
QString takeAuthErrorMessage()
{
    AuthController *auth = authController();
    if (!auth)
        return QString();
    const QString message = auth->errorMessage;
    auth->clearAllMessages();
    return message;
}

// In milliseconds, so the default is 45 seconds. The reference lets callers change the limit for
// later waits.
int &sessionEndWaitLimitMs()
{
    static int limit = 45'000;
    return limit;
}

// Waits for whichever comes first, the operation's bool or the time limit. The timer completes
// with an invalid QVariant, which is how a timeout is told from a real false. With a limit of
// 45000, true after 2 seconds gives answered and value both true, false gives answered true and
// value false, and silence until 45 seconds gives both false. A timeout ends only the wait: the
// operation itself keeps running detached.
QCoro::Task<BoundedAnswer> awaitWithinLimit(std::function<QCoro::Task<bool>()> operation, int limitMs)
{
    auto sink = std::make_unique<Completion>();
    QPointer<Completion> slot(sink.get());
    // The sink is the timer's context object, so destroying it also drops the pending timeout.
    QTimer::singleShot(limitMs, sink.get(), [slot] {
        if (slot)
            slot->complete(QVariant());
    });
    startDetached(completeWith(std::move(operation), slot));
    const QVariant value = co_await awaitCompletion(std::move(sink));
    BoundedAnswer answer;
    answer.answered = value.isValid();
    answer.value = answer.answered && value.toBool();
    co_return answer;
}

// Only asks the question; the caller does the sign-out when the answer is true.
QCoro::Task<bool> confirmLogout(QWidget *context)
{
    ConfirmDialogArgs args;
    args.message = tx(u"لن تتمكن من متابعة طلباتك أو الوصول إلى معلوماتك الطبية بعد الخروج.",
                      u"You won’t be able to follow up your orders or access your medical info after logout.",
                      u"Çıkış yaptıktan sonra siparişlerinizi takip edemez veya tıbbi bilgilerinize erişemezsiniz.");
    args.confirmText = tx(u"تسجيل خروج", u"Log Out", u"Çıkış Yap");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const QString title =
        tx(u"هل أنت متأكد من تسجيل الخروج؟", u"Are you sure you want to log out?", u"Çıkış yapmak istediğinizden emin misiniz?");
    co_return co_await AppConfirmDialog::show(context, ConfirmKind::danger, title, args);
}

QPointer<QWidget> openSessionProgressDialog(QWidget *context, const QString &text)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("session_progress_dialog"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(new CustomLoadingWidget(24, QColor(), card));
    auto *label = new QLabel(text, card);
    label->setObjectName(QStringLiteral("session_progress_text"));
    row->addWidget(label, 1);
    ModalLayer::Options options;
    // Neither a click outside nor Escape closes the card, so the caller must close it on every
    // path through ModalLayer::close().
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    options.maxWidth = 360;
    // The pointer turns null if the card is destroyed earlier, so callers test it before closing.
    QPointer<QWidget> dialog(card);
    startDetached(holdDialog(context, card, options));
    return dialog;
}

// Returns true only once the selection screen has been shown. A refusal, a failed guard or a
// vanished screen before the switch starts returns false silently, while a failed or timed-out
// switch also shows an error if the screen still exists.
QCoro::Task<bool> runSwitchPharmacyFlow(QWidget *context, std::optional<Roles> target)
{
    QPointer<QWidget> screen(context);
    const QString name = target && target->organization && target->organization->name
                             ? target->organization->name->trimmed()
                             : QString();
    const ConfirmDialogArgs args = switchConfirmArgs(target.has_value(), name);
    const QString title = tx(u"تغيير المؤسسة؟", u"Switch pharmacy?", u"Eczane değiştirilsin mi?");
    const bool confirmed = co_await AppConfirmDialog::show(context, ConfirmKind::danger, title, args);
    if (!confirmed || !screen)
        co_return false;
    const bool safe = co_await guardPasses(QStringLiteral("switch_pharmacy"));
    if (!safe || !screen)
        co_return false;

    QPointer<AuthController> auth(authController());
    const QString progressText = tx(u"جاري تغيير المؤسسة", u"Switching pharmacy", u"Eczane değiştiriliyor") + QStringLiteral("...");
    QPointer<QWidget> progress = openSessionProgressDialog(screen, progressText);
    // This lambda is a coroutine that reads its capture, so the closure must outlive the call. It
    // is passed by value down to completeWith(), which keeps it alive even when the wait times out
    // and this flow has ended.
    const std::function<QCoro::Task<bool>()> operation = [auth]() -> QCoro::Task<bool> {
        if (!auth)
            co_return false;
        co_return co_await auth->switchPharmacy();
    };
    const BoundedAnswer answer = co_await awaitWithinLimit(operation, sessionEndWaitLimitMs());
    // Closed even when the screen went away, so that no blocking layer is left behind.
    if (progress)
        ModalLayer::close(progress);
    // A timeout also has value false and so takes the failure path below. The success path does
    // not need the starting screen, so a finished switch still moves on after that screen is gone.
    if (answer.value) {
        // switchPharmacy() is not told the target; the wanted role reaches only the selection
        // screen, as nullopt when there was no target.
        const std::optional<QString> roleId = target ? target->id : std::nullopt;
        AppNavigator::clearAndShow(QStringLiteral("PharmacySelectionScreen"), new PharmacySelectionScreen(roleId));
        co_return true;
    }
    // Copied before the messages are cleared below. After a timeout it may well be empty, and then
    // the general text is shown.
    const QString error = auth ? auth->errorMessage : QString();
    if (screen)
        showFlushBarMessage(screen, error.isEmpty() ? somethingWentWrong() : error, true);
    if (auth)
        auth->clearAllMessages();
    co_return false;
}

QCoro::Task<bool> signOutLocally(AuthController &auth)
{
    // The reference becomes a QPointer so that the body can notice the controller's destruction
    // between its steps.
    QPointer<AuthController> controller(&auth);
    const std::function<QCoro::Task<bool>()> body = [controller] { return runLocalSignOut(controller); };
    co_return co_await SessionTeardown::guarded<bool>(sessionInvalidatingObs(), body);
}

// Returns true only after the local sign-out succeeded and the login screen replaced the others.
// Unlike the pharmacy switch, the whole operation has no overall limit here; only the database
// close inside it is given one.
QCoro::Task<bool> offerLocalSignOut(QWidget *context, QString serverMessage)
{
    QPointer<QWidget> screen(context);
    const ConfirmDialogArgs args = localSignOutArgs(serverMessage);
    const QString title = tx(u"لم يؤكد الخادم تسجيل الخروج", u"The server did not confirm the sign-out",
                             u"Sunucu oturumun kapatılmasını onaylamadı");
    const bool confirmed = co_await AppConfirmDialog::show(context, ConfirmKind::warning, title, args);
    if (!confirmed || !screen)
        co_return false;
    const bool safe = co_await guardPasses(QStringLiteral("logout"));
    // Looked up after the dialog and the guard, because the registration can change while they
    // wait.
    QPointer<AuthController> auth(authController());
    if (!safe || !screen || !auth)
        co_return false;
    const QString progressText = tx(u"جاري تسجيل الخروج", u"Logging out", u"Oturumu kapat") + QStringLiteral("...");
    QPointer<QWidget> progress = openSessionProgressDialog(screen, progressText);
    const bool done = co_await signOutLocally(*auth);
    if (progress)
        ModalLayer::close(progress);
    // Taken before clearing, since the controller is the only carrier of the failure text:
    // signOutLocally() itself returns just a bool.
    const QString error = auth ? auth->errorMessage : QString();
    if (auth)
        auth->clearAllMessages();
    if (!done) {
        if (screen)
            showFlushBarMessage(screen, error.isEmpty() ? somethingWentWrong() : error, true);
        co_return false;
    }
    AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen());
    co_return true;
}
