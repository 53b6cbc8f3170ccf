/*
 * Shows the reasons for deleting an account, confirms the choice and signs the user out once the
 * deletion succeeds. ProfileController holds the reasons, the loading flags and the messages; the
 * page redraws from them on each change signal and keeps only the chosen reason and the note
 * itself. The deletion's outcome arrives through the controller's messages, not as a return value.
 * A success message starts a delay, after which unsynchronised data is captured, the session is
 * logged out and the login page replaces the stack, in that order.
 */
#include "views/settings/screens/delete_account_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/profile/profile_controller.h"
#include "core/localization/app_language.h"
#include "core/localization/follow_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "views/auth/login_screen.h"
#include "views/shell/switch_pharmacy_flow.h"
#include "views/settings/widgets/custom_reason_delete.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QDebug>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const LiveText kTitle{u"حذف حسابك", u"Delete your account", u"Hesabınızı Silin"};
} // namespace

// Time between the success message and the sign-out, two seconds by default. It returns a
// reference to a static, so an assignment through it holds for every page until it is changed
// again.
int &DeleteAccountScreen::signOutDelayMs()
{
    static int ms = 2000;
    return ms;
}

// Longest wait for the capture before the sign-out goes on, 20 seconds by default; changed in the
// same way as signOutDelayMs().
int &DeleteAccountScreen::captureLimitMs()
{
    static int ms = 20000;
    return ms;
}

// Builds the widgets, then connects the controller, then draws and loads. render() uses delete_,
// noteBox_ and forms_ without null tests, so it must not run before they are all assigned.
DeleteAccountScreen::DeleteAccountScreen(bool inSettingsPane, QWidget *parent)
    : QWidget(parent), controller_(&Registry::instance().get<ProfileController>())
{
    setObjectName(QStringLiteral("/delete_account_screen"));
    auto *content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(16, 0, 16, 0);
    body_->setSpacing(0);
    loading_ = new CustomLoadingWidget(36, QColor(), content);
    loading_->setObjectName(QStringLiteral("delete_loading"));
    body_->addWidget(loading_, 0, Qt::AlignCenter);
    reasonsBox_ = new QWidget(content);
    auto *box = new QVBoxLayout(reasonsBox_);
    box->setContentsMargins(0, 16, 0, 24);
    box->setSpacing(0);
    heading_ = new QLabel(reasonsBox_);
    heading_->setObjectName(QStringLiteral("delete_heading"));
    heading_->setWordWrap(true);
    box->addWidget(heading_);
    // The heading on desktop-wide windows, the prompt on narrower ones; the reasons' labels are larger
    // on desktop. The reasons are laid out again from those already read.
    forms_ = &settingsForms(content);
    // forms_ is assigned before this call because renderHeading() asks it for the width.
    forms_->on([this](bool desktop) {
        QFont hf = heading_->font();
        hf.setPixelSize(desktop ? 20 : 14);
        hf.setBold(desktop);
        heading_->setFont(hf);
        renderHeading();
    });
    forms_->gap(box, 44, 14).onChange([this](bool) { render(); });
    followLanguage(heading_, [this] { renderHeading(); });
    reasonsLayout_ = new QVBoxLayout;
    reasonsLayout_->setContentsMargins(0, 0, 0, 0);
    box->addLayout(reasonsLayout_);
    noteBox_ = new QWidget(reasonsBox_);
    auto *noteLayout = new QVBoxLayout(noteBox_);
    noteLayout->setContentsMargins(0, 16, 0, 0);
    note_ = new QTextEdit(noteBox_);
    note_->setObjectName(QStringLiteral("delete_note"));
    followLanguage(note_, [note = note_] { note->setPlaceholderText(tx(u"ملاحظة (اختياري)", u"Note (Optional)", u"Not (İsteğe Bağlı)")); });
    note_->setAcceptRichText(false);
    // Room for three lines of text plus 16 pixels: a line spacing of 18 gives 18 * 3 + 16 = 70.
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 3 + 16);
    noteLayout->addWidget(note_);
    box->addWidget(noteBox_);
    box->addSpacing(40);
    delete_ = liveText(settingsButton(QString(), "delete_submit", [this] { startDetached(_delete(), this); }, reasonsBox_,
                                      QColor::fromRgba(0xFFF75555)),
                       {u"حذف الحساب", u"Delete Account", u"Hesabı Sil"});
    box->addWidget(delete_);
    body_->addWidget(reasonsBox_);
    body_->addStretch(1);

    SettingsPageFrame::Args frame;
    frame.inSettingsPane = inSettingsPane;
    frame.drawer = false;
    setSettingsPage(this, frame, content, kTitle);

    ProfileController *c = controller_;
    // The signals are connected before the reasons are requested, so the change to the loading
    // state and the arrival of the list both reach render().
    connect(c, &ProfileController::changed, this, &DeleteAccountScreen::render);
    connect(&c->isLoadingReasons, &ObservableBase::changed, this, &DeleteAccountScreen::render);
    connect(&c->isDeleting, &ObservableBase::changed, this, &DeleteAccountScreen::render);
    // The watchers of the controller's messages.
    connect(&c->errorMessage, &ObservableBase::changed, this, &DeleteAccountScreen::onError);
    connect(&c->successMessage, &ObservableBase::changed, this, &DeleteAccountScreen::onSuccess);
    // The reasons read in the active language; the one chosen and the note stay.
    connect(&activeLanguageObs(), &ObservableBase::changed, this, &DeleteAccountScreen::render);
    render();
    startDetached(c->getDeletionReasons(), this);
}

// Redraws the page from the controller's state and can be called at any time after construction.
// The reason rows are rebuilt on each call; the selection survives because it is kept in
// chosenValue_ and chosenKey_, not in the rows.
void DeleteAccountScreen::render()
{
    if (!controller_)
        return;
    const bool loadingReasons = controller_->isLoadingReasons.get();
    const std::optional<AccountBaseResponse> &reasons = controller_->deletionReasons.get();
    loading_->setVisible(loadingReasons);
    // While loading, only the spinner shows. If loading ends without a list, both stay hidden.
    reasonsBox_->setVisible(!loadingReasons && reasons.has_value());
    delete_->setLoading(controller_->isDeleting.get());
    // The tap action is removed while a deletion runs and restored when the flag falls, so the
    // button works again after a failure.
    delete_->setTapAction(controller_->isDeleting.get() ? CustomButton::Callback()
                                                         : CustomButton::Callback([this] { startDetached(_delete(), this); }));
    for (CustomReasonDelete *row : std::as_const(rows_)) {
        // deleteLater() removes a row only once control is back in the event loop. Hiding it first
        // keeps the old rows from showing beside the new ones until then.
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    noteBox_->setVisible(chosenKey_ == QLatin1String("other_reason"));
    // Placed after the old rows are cleared, so a list that has gone leaves no rows behind.
    if (!reasons)
        return;
    const bool arabic = activeLanguage() == AppLanguage::Arabic;
    for (int i = 0; i < reasons->data.size(); ++i) {
        const ReasonBaseResponse &reason = reasons->data.at(i);
        const QString english = reason.name && reason.name->en ? *reason.name->en : QString();
        const QString arabicName = reason.name && reason.name->ar ? *reason.name->ar : QString();
        const QString key = reason.key.value_or(QString());
        CustomReasonDelete::Args args;
        // Reasons are labelled in Arabic or English only; with Turkish active, the English name is
        // shown.
        args.label = arabic ? arabicName : english;
        if (forms_->desktop())
            args.fontSize = 16;
        // A reason without an id is sent as its position in the list.
        args.value = reason.id ? *reason.id : i;
        args.groupValue = chosenValue_;
        // The name and key are captured by value, because reason refers into the controller's
        // list, which may be replaced while the row still exists.
        args.onChanged = [this, english, key](const QVariant &value) {
            if (value.isValid())
                choose(value, english, key);
        };
        auto *row = new CustomReasonDelete(args, reasonsBox_);
        row->setObjectName(QStringLiteral("delete_reason_%1").arg(i));
        reasonsLayout_->addWidget(row);
        rows_ << row;
    }
}

void DeleteAccountScreen::renderHeading()
{
    heading_->setText((forms_->desktop() ? kTitle
                                         : LiveText{u"لماذا ترغب في حذف حسابك ، اختر السبب",
                                                    u"Why do you want to delete your account? Please select a reason",
                                                    u"Hesabınızı neden silmek istiyorsunuz? Lütfen bir neden seçin"})
                          .text());
}

// Records the choice and updates the existing rows in place, without a rebuild. The English name
// is kept whatever the display language, so the stored choice does not change with it.
void DeleteAccountScreen::choose(const QVariant &value, const QString &englishName, const QString &key)
{
    chosenValue_ = value;
    chosenName_ = englishName;
    chosenKey_ = key;
    for (CustomReasonDelete *row : std::as_const(rows_))
        row->setGroupValue(value);
    // Only the reason with the key "other_reason" opens the note. Hiding the box keeps the text
    // already typed.
    noteBox_->setVisible(chosenKey_ == QLatin1String("other_reason"));
}

// Asks for confirmation, checks that a reason is chosen and starts the deletion. It does not wait
// for the result, which onError() and onSuccess() report.
QCoro::Task<void> DeleteAccountScreen::_delete()
{
    if (!controller_ || controller_->isDeleting.get())
        co_return;
    QPointer<DeleteAccountScreen> self(this);
    ConfirmDialogArgs args;
    args.message = tx(u"سيتم حذف جميع البيانات من خوادمنا، بما في ذلك ملفك الشخصي، ومعلوماتك، وصورتك ..",
                      u"All your data will be deleted from our servers, including your profile, information, and photo..",
                      u"Profiliniz, bilgileriniz ve fotoğrafınız dahil tüm verileriniz sunucularımızdan silinecektir.");
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    const bool confirmed = co_await AppConfirmDialog::show(
        this, ConfirmKind::danger,
        tx(u"هل أنت متأكد من حذف حسابك؟", u"Are you sure you want to delete your account?",
           u"Hesabınızı silmek istediğinizden emin misiniz?"),
        args);
    // The page may have been destroyed while the dialog was open. self is tested before
    // controller_, because controller_ is a member of that page.
    if (!confirmed || !self || !controller_)
        co_return;
    // An empty name stands for no choice, the state before choose() has run.
    if (chosenName_.isEmpty()) {
        settingsSnack(this, AppSnackBarType::danger, tx(u"يرجى اختيار سبب", u"Please select a reason", u"Please select a reason"));
        co_return;
    }
    startDetached(controller_->deleteAccount(note_->toPlainText().trimmed(), chosenValue_.toInt()));
}

void DeleteAccountScreen::onError()
{
    // A hidden page leaves the message in the controller, uncleared. The emptiness test also ends
    // the call that clearing the message can set off through the same signal.
    if (!controller_ || controller_->errorMessage.get().isEmpty() || !isVisible())
        return;
    settingsSnack(this, AppSnackBarType::danger, controller_->errorMessage.get());
    controller_->clearError();
}

// Shows the success message and schedules the sign-out once per page.
void DeleteAccountScreen::onSuccess()
{
    if (!controller_ || controller_->successMessage.get().isEmpty() || !isVisible())
        return;
    settingsSnack(this, AppSnackBarType::success, controller_->successMessage.get());
    controller_->clearSuccess();
    // The flag is set before the timer starts, so a second success message within the delay is
    // shown but does not schedule another sign-out.
    if (signingOut_)
        return;
    signingOut_ = true;
    QPointer<DeleteAccountScreen> self(this);
    // The page is the timer's context, so destroying it cancels the call. Visibility is tested
    // again when the delay ends, and a hidden page does not start the sign-out.
    QTimer::singleShot(signOutDelayMs(), this, [self] {
        if (self && self->isVisible())
            startDetached(self->_signOutAfterDeletion());
    });
}

// Gives PendingSyncDumpSpool a bounded chance to save its data before the logout. Without a
// registered spool it returns at once.
QCoro::Task<void> DeleteAccountScreen::_captureBeforeAccountDeletion()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<PendingSyncDumpSpool>())
        co_return;
    PendingSyncDumpSpool *spool = &Registry::instance().get<PendingSyncDumpSpool>();
    // A failure is printed and the sign-out goes on; the capture may take at most the limit.
    const std::function<QCoro::Task<bool>()> capture = [spool]() -> QCoro::Task<bool> {
        // Stays null unless an exception is caught. The later test is isNull() and not isEmpty(),
        // so an exception with an empty text is still printed.
        QString failure;
        try {
            co_await spool->captureBeforeForcedTeardown();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!failure.isNull())
            qWarning().noquote() << QStringLiteral("⚠️ Pre-deletion capture failed: ") + failure;
        // True means only that the attempt has ended, with or without an error; the caller does
        // not use the value.
        co_return true;
    };
    // A lambda coroutine reads its captures from the closure object, so the closure is kept in a
    // named variable that lives through this wait.
    co_await awaitWithinLimit(capture, captureLimitMs());
}

// Uses no members of the page, only the registry and the navigator. Keep it so: the page can be
// gone after any co_await here.
QCoro::Task<void> DeleteAccountScreen::_signOutAfterDeletion()
{
    // The sequence runs to its end even when the page goes with the stack.
    co_await _captureBeforeAccountDeletion();
    // Without a registry or a registered controller the logout is skipped, and the login page is
    // still shown.
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>())
        co_await Registry::instance().get<AuthController>().logout();
    AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen());
}
