/*
 * Builds two settings pages: one changes the password using the present one, the other asks for a
 * reset code by e-mail. The field rules return a message or nothing, and the password is sent only
 * when all three fields return nothing. Both request coroutines read their fields, mark the page
 * as loading, await the answer, then test a guarded pointer before touching the page again, since
 * it can be destroyed during the wait. A changed password leads to the home section; an accepted
 * address leads to the code page, pushed on top.
 */
#include "views/settings/screens/change_password_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/icon_text.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/my_text_field.h"
#include "services/auth/auth_service.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/auth/password_recovery_screens.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/settings_page_frame.h"
#include "views/shell/screen_factories.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// ASCII ranges only, unlike QChar::isLetter(): "é" or an Arabic letter gives false, so "ééééé123"
// is long enough for _validateNew() and still fails its letter rule.
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// Digits of other scripts give false here, so a password whose only digits are Arabic-Indic ones
// fails the digit rule.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

const LiveText kResetPasswordTitle{u"إعادة تعيين كلمة المرور", u"Reset Password", u"Şifreyi Sıfırla"};
// The page is the menu's "Change Password": its frame's title says so too.
const LiveText kChangePasswordTitle{u"تغيير كلمة السر", u"Change Password", u"Şifre Değiştir"};

} // namespace

// Tests for emptiness only. Whether the password is the right one is left to the request in
// _submit(), whose failure message is shown to the user.
std::optional<QString> ChangePasswordScreen::_validateCurrent(const QString &text)
{
    if (text.isEmpty())
        return tx(u"كلمة المرور الحالية مطلوبة !", u"Current password is required!", u"Mevcut şifre gerekli!");
    return std::nullopt;
}

// The first rule that fails gives the message, so the order decides what the user reads: "abc123"
// is told about its length, "abcdefgh" about the missing digit, "abcd1234" passes unless it equals
// the current password. The emptiness test must stay first, because front() and back() further
// down need at least one character.
std::optional<QString> ChangePasswordScreen::_validateNew(const QString &text, const QString &current)
{
    if (text.isEmpty())
        return tx(u"كلمة المرور الجديدة مطلوبة !", u"New password is required!", u"Yeni şifre gerekli!");
    if (text.size() < 8)
        return tx(u"كلمة المرور يجب أن تكون 8 خانات على الأقل", u"Password must be at least 8 characters",
                  u"Şifre en az 8 karakter olmalıdır");
    // One ASCII letter and one ASCII digit are enough. Other characters are allowed but count as
    // neither.
    if (std::none_of(text.begin(), text.end(), isAsciiLetter) || std::none_of(text.begin(), text.end(), isAsciiDigit))
        return tx(u"كلمة المرور يجب أن تحتوي على أحرف وأرقام", u"Password must include letters and numbers",
                  u"Şifre harf ve rakam içermelidir");
    if (text == current)
        return tx(u"يجب أن تكون كلمة المرور الجديدة مختلفة عن الحالية", u"The new password must be different from the current one",
                  u"Yeni şifre mevcut şifreden farklı olmalıdır");
    // Sign-in trims what is typed, so such a password could never be used.
    if (text.front().isSpace() || text.back().isSpace())
        return tx(u"لا يمكن أن تبدأ كلمة المرور أو تنتهي بمسافة", u"Password cannot begin or end with a space",
                  u"Şifre boşlukla başlayamaz veya bitemez");
    return std::nullopt;
}

// Compares the exact text, without trimming or case folding: "Abcd1234" and "abcd1234" do not
// match. The other rules are not repeated here, since the new password's own field reports them.
std::optional<QString> ChangePasswordScreen::_validateConfirm(const QString &text, const QString &newText)
{
    if (text.isEmpty())
        return tx(u"تأكيد الكلمة الجديدة مطلوب !", u"Confirming the new password is required!", u"Yeni şifrenin onaylanması gerekli!");
    if (text != newText)
        return tx(u"كلمتا المرور غير متطابقتين", u"Passwords do not match", u"Şifreler eşleşmiyor");
    return std::nullopt;
}

ChangePasswordScreen::ChangePasswordScreen(bool inSettingsPane, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("/change_password_screen"));
    SettingsPageFrame::Args args;
    args.inSettingsPane = inSettingsPane;
    setSettingsPage(this, args, _buildPasswordContent(), kChangePasswordTitle);
}

// Makes one of the three password fields, which differ in label, object name and rule. The text
// starts hidden, with the "eye" icon, and the icon's tap handler switches between hidden and
// shown.
LabeledTextField *ChangePasswordScreen::passwordField(LiveText label, const char *name,
                                                      std::function<std::optional<QString>(const QString &)> rule, QWidget *parent)
{
    LabeledTextField::Args args;
    args.hint = QStringLiteral("********");
    args.textInputAction = FormFocusAction::done;
    args.isPassword = true;
    args.obscureText = true;
    args.showValidationIcon = true;
    args.trackValidity = true;
    args.suffixIcon = QStringLiteral("eye");
    args.validator = std::move(rule);
    // Each toggle shows or hides its own field only.
    auto holder = std::make_shared<QPointer<LabeledTextField>>();
    // The handler is put into the arguments before the field exists, so it reaches the field
    // through the shared holder, which is filled after construction. The holder keeps a QPointer,
    // so it does not own the field and reads as null once the field is destroyed.
    args.onSuffixIconTap = [holder] {
        if (!*holder)
            return;
        MyTextField *edit = (*holder)->field();
        // The present echo mode is the toggle's only state. A hidden field gives hide = false, so
        // the text is shown with "eye-slash"; the next tap finds Normal, gives hide = true and
        // restores "eye".
        const bool hide = edit->echoMode() != QLineEdit::Password;
        // Starts from the field's present arguments so that the label, rule and other settings
        // survive; only the two that depend on visibility are replaced.
        MyTextField::Args shown = edit->args();
        shown.obscureText = hide;
        shown.suffixIcon = hide ? QStringLiteral("eye") : QStringLiteral("eye-slash");
        edit->setArgs(shown);
        edit->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    };
    auto *field = new LabeledTextField(args, parent);
    field->setObjectName(QString::fromLatin1(name));
    liveText(field, label);
    *holder = field;
    return field;
}

// Lays out the form and links the fields whose rules depend on each other. It assigns current_,
// new_, confirm_ and save_, which _submit() and setLoading() use without a null test, so it must
// run in the constructor.
QWidget *ChangePasswordScreen::_buildPasswordContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    WidthForms &forms = settingsForms(content);
    forms.sides(column, 0, 16);
    auto *title = liveText(new DesktopTitle(QString(), content), kChangePasswordTitle);
    column->addWidget(title);
    forms.desktopOnly(title).gap(column, 76, 16);
    current_ = passwordField({u"كلمة المرور الحالية", u"Current password", u"Mevcut şifre"}, "password_current",
                             [](const QString &t) { return _validateCurrent(t); }, content);
    column->addWidget(current_);
    // The rule reads the current password's field each time it runs, so it compares with what is
    // typed then and not with the text at the time of building.
    new_ = passwordField({u"الكلمة الجديدة", u"New Password", u"Yeni Şifre"}, "password_new",
                         [this](const QString &t) { return _validateNew(t, current_->field()->text()); }, content);
    column->addWidget(new_);
    confirm_ = passwordField({u"تأكيد الكلمة الجديدة", u"Confirm New Password", u"Yeni Şifreyi Onayla"}, "password_confirm",
                             [this](const QString &t) { return _validateConfirm(t, new_->field()->text()); }, content);
    column->addWidget(confirm_);
    // A check that compares with another field is asked again when that field changes, once it has an answer
    // to show: a tick never stands for a password that is no longer typed.
    const auto recheck = [](LabeledTextField *source, LabeledTextField *dependent) {
        // The dependent field is the connection's context, so the link ends with that field. An
        // empty field that has shown no message is left alone: typing the new password does not
        // make an untouched confirmation complain.
        connect(source->field(), &QLineEdit::textChanged, dependent, [dependent] {
            if (!dependent->field()->text().isEmpty() || dependent->lastMessage())
                dependent->validate();
        });
    };
    // The links follow the rules: the confirmation depends on the new password, and the new
    // password on the current one. If "abcd1234" is confirmed and the new password then becomes
    // "abcd12345", the confirmation is checked again and reports the mismatch.
    recheck(new_, confirm_);
    recheck(current_, new_);
    auto *forgot = liveText(new QLabel, {u"هل نسيت كلمة المرور؟", u"Forgot your password?", u"Şifrenizi mi unuttunuz?"});
    forgot->setStyleSheet(QStringLiteral("color: #F75555;"));
    auto *forgotTap = new AppTappable(forgot, [] { AppNavigator::push(QStringLiteral("ForgetScreen"), new ForgetScreen()); }, {}, content);
    forgotTap->setObjectName(QStringLiteral("password_forgot"));
    column->addWidget(forgotTap, 0, Qt::AlignLeading);
    column->addSpacing(16);
    column->addWidget(settingsNotice({u"سيتم تسجيل الخروج من أي أجهزة أخرى مسجّلة الدخول على هذا الحساب، ويبقى هذا الجهاز مسجّلاً.",
                                      u"Any other devices signed in to this account will be signed out. This device stays signed in.",
                                      u"Bu hesaba giriş yapmış diğer cihazların oturumu kapatılacak; bu cihaz açık kalır."},
                                     QColor::fromRgba(0xFF8E8E93), content));
    column->addSpacing(24);
    save_ = liveText(settingsButton(QString(), "password_save", [this] { startDetached(_submit(), this); }, content),
                     {u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet"});
    column->addWidget(save_);
    column->addStretch(1);
    return content;
}

// Keeps the flag, the button's look and its tap action in step. The action is removed while a
// request runs and must be put back afterwards, or the button would stay dead after a failure.
void ChangePasswordScreen::setLoading(bool loading)
{
    loading_ = loading;
    save_->setLoading(loading);
    save_->setTapAction(loading ? CustomButton::Callback() : CustomButton::Callback([this] { startDetached(_submit(), this); }));
}

// Checks the fields, sends the change and acts on the answer. The loading_ test also stops a
// second call that does not come from the button, so one page has at most one request running.
QCoro::Task<void> ChangePasswordScreen::_submit()
{
    if (loading_)
        co_return;
    // Each result is stored before they are combined. Joining the calls with || would stop at the
    // first bad field and leave the others without their messages.
    const bool bad1 = current_->validate().has_value();
    const bool bad2 = new_->validate().has_value();
    const bool bad3 = confirm_->validate().has_value();
    if (bad1 || bad2 || bad3)
        co_return;
    // The page can be destroyed while the request is awaited. After the co_await, self must be
    // tested before any member is used.
    QPointer<ChangePasswordScreen> self(this);
    setLoading(true);
    const QString current = current_->field()->text();
    const QString password = new_->field()->text();
    const Result<QString> result = co_await Registry::instance().get<AuthService>().changePassword(current, password);
    if (!self)
        co_return;
    setLoading(false);
    // Left holds the failure. The page stays open with its texts as typed, so the user can correct
    // them and try again.
    if (result.isLeft()) {
        settingsSnack(this, AppSnackBarType::danger, result.failure().message());
        co_return;
    }
    settingsSnack(this, AppSnackBarType::success,
                  tx(u"تم تغيير كلمة المرور بنجاح", u"Your password has been changed successfully", u"Şifreniz başarıyla değiştirildi"));
    // Comes last because leaving can remove this page; nothing may use its members after this
    // call.
    _leaveToHome();
}

// Selects the home section, then removes the pages above it where that is needed. Inside the
// desktop shell the index change is enough; elsewhere the navigator's stack is unwound, or the
// home entry is shown if there is nothing to go back to.
void ChangePasswordScreen::_leaveToHome()
{
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    // Asked before the index changes, so the answer describes the page where it stands now and
    // cannot depend on what that change does to it.
    const bool inShell = DesktopShellScope::of(this) != nullptr;
    Registry::instance().get<DrawerScreenController>().setIndex(0);
    if (inShell)
        return;
    QStackedWidget *stack = AppNavigator::stack();
    // With three pages on the stack, two pops leave the first. The stack is fetched again on each
    // round, and a pop that returns false ends the loop, which would otherwise never finish.
    if (stack && stack->count() > 1) {
        // Back to the first route; this page goes with the others.
        while (AppNavigator::stack() && AppNavigator::stack()->count() > 1)
            if (!AppNavigator::pop())
                break;
        return;
    }
    // The home entry is a callable that may be unset, so it is tested before being called. Without
    // one, only the drawer index has changed.
    if (ScreenFactories::homeEntry())
        AppNavigator::clearAndShow(QStringLiteral("HomeEntry"), ScreenFactories::homeEntry()());
}

// Builds the reset page around a single e-mail field. The send button keeps its tap action during
// a request; the loading_ test in _sendCode() drops the extra taps.
ForgetScreen::ForgetScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ForgetScreen"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    WidthForms &forms = settingsForms(content);
    forms.sides(column, 0, 16);
    auto *title = liveText(new DesktopTitle(QString(), content), kResetPasswordTitle);
    column->addWidget(title);
    forms.desktopOnly(title).gap(column, 32, 0);
    column->addSpacing(16);
    IconText::Options options;
    options.iconWidth = options.iconHeight = 24;
    options.iconColor = QColor::fromRgba(0xFF0277BF);
    options.textAlignment = Qt::AlignLeading;
    options.rowAlignment = Qt::AlignLeading;
    auto *info = new IconText({}, QString(), QStringLiteral("info-circle"), options, content);
    liveText(info->textLabel(), {u"سنرسل رمز التحقق (OTP) إلى بريدك الإلكتروني لأسباب أمنية في حال نسيانك لكلمة المرور",
                                 u"We will send a verification code (OTP) to your email for security reasons in case you forget your password.",
                                 u"Şifrenizi unuttuğunuzda güvenlik amacıyla e-postanıza bir doğrulama kodu (OTP) göndereceğiz."});
    info->setObjectName(QStringLiteral("forget_info"));
    info->setStyleSheet(QStringLiteral("#forget_info { border: 1px solid #0277BF; border-radius: 8px; background: rgba(2,119,191,0.06); padding: 12px; }"));
    column->addWidget(info);
    forms.pixelSize(info->textLabel(), 16, 12).gap(column, 72, 32);
    email_ = settingsEmailField({u"البريد الإلكتروني", u"Email", u"E-posta"}, "forget_settings_email", content);
    column->addWidget(email_);
    forms.gap(column, 56, 40);
    send_ = liveText(settingsButton(QString(), "forget_settings_send", [this] { startDetached(_sendCode(), this); }, content),
                     {u"إرسال", u"Send", u"Gönder"});
    column->addWidget(send_);
    column->addStretch(1);
    SettingsPageFrame::Args frame;
    frame.bottomActions = false;
    setSettingsPage(this, frame, content, kResetPasswordTitle);
}

// Asks AuthController for a reset code and opens the code page on success. The outcome is a plain
// bool; the text for the user is read from the controller's message fields.
QCoro::Task<void> ForgetScreen::_sendCode()
{
    // validate() returns a message when the address is bad, so a value here means stop. While a
    // request runs, the field is not checked again.
    if (loading_ || email_->validate())
        co_return;
    // Trimmed once and kept, so the request and the code page receive the same address.
    const QString email = email_->field()->text().trimmed();
    QPointer<ForgetScreen> self(this);
    loading_ = true;
    send_->setLoading(true);
    AuthController &auth = Registry::instance().get<AuthController>();
    const bool ok = co_await auth.forgetPassword(email);
    if (!self)
        co_return;
    loading_ = false;
    send_->setLoading(false);
    if (ok) {
        settingsSnack(this, AppSnackBarType::success, auth.successMessage);
        // The messages belong to the controller, which outlives this call, so they are cleared
        // after being shown and do not linger for a later reader.
        auth.clearAllMessages();
        AppNavigator::push(QStringLiteral("OtpValidationScreen"), new OtpValidationScreen(email, true));
        co_return;
    }
    settingsSnack(this, AppSnackBarType::danger, auth.errorMessage);
    auth.clearAllMessages();
}
