/*
 * Runs password recovery from e-mail address to new password, with AuthController making the
 * requests. The e-mail and later the reset token travel from screen to screen as constructor
 * arguments. The coroutines share one shape: check the input or the countdown, await the
 * controller, confirm through a QPointer that the screen still exists, show the result, clear the
 * controller's messages, then move on or restart the countdown. The message must be read before
 * the clearing, because both use the same controller fields.
 */
#include "views/auth/password_recovery_screens.h"

#include "core/styles/theme_manager.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/validators.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/labeled_text_field.h"
#include "views/auth/login_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

std::optional<QString> validateNewPassword(const QString &password)
{
    // The empty check has to come first: front() and back() further down need at least one
    // character.
    if (password.isEmpty())
        return tx(u"كلمة المرور مطلوبة!", u"Password is required !", u"Şifre gerekli!");
    if (password.size() < 8)
        return tx(u"كلمة المرور يجب أن تكون 8 خانات على الأقل", u"Password must be at least 8 characters",
                  u"Şifre en az 8 karakter olmalıdır");
    // Only the two ends are checked, so "abc 1234" passes with its inner space while " abcdefg"
    // fails, although both have 8 characters.
    if (password.front().isSpace() || password.back().isSpace())
        return tx(u"لا يمكن أن تبدأ كلمة المرور أو تنتهي بمسافة", u"Password cannot begin or end with a space",
                  u"Şifre boşlukla başlayamaz veya bitemez");
    return std::nullopt;
}

std::optional<QString> validatePasswordConfirmation(const QString &password, const QString &confirmation)
{
    if (confirmation.isEmpty())
        return tx(u"تأكيد كلمة المرور مطلوب!", u"Confirmation is required!", u"Onay gerekli!");
    // This measures the password, not the confirmation. With "abc" in both fields the result is
    // the length message even though they match; a mismatch is reported only once the password
    // itself is long enough.
    if (password.size() < 8)
        return tx(u"كلمة المرور يجب أن تكون 8 خانات على الأقل", u"Password must be at least 8 characters",
                  u"Şifre en az 8 karakter olmalıdır");
    if (confirmation != password)
        return tx(u"كلمتا المرور غير متطابقتين", u"Passwords do not match", u"Şifreler eşleşmiyor");
    return std::nullopt;
}

namespace {

AuthController &auth()
{
    // Looks the controller up on every call instead of keeping a pointer. Code that may run
    // without a registered controller has to ask hasAuth() first.
    return Registry::instance().get<AuthController>();
}

bool hasAuth()
{
    // hasInstance() is tested first so that instance() is not called when there is no registry.
    return Registry::hasInstance() && Registry::instance().isRegistered<AuthController>();
}

QPushButton *backButton(QWidget *parent)
{
    auto *back = new QPushButton(isArabic() ? QStringLiteral("→") : QStringLiteral("←"), parent);
    back->setObjectName(QStringLiteral("recovery_back"));
    back->setFlat(true);
    back->setFixedWidth(40);
    // The parent is the context object of this connection. ResetPasswordScreen relies on that to
    // remove the default pop, so a change of context here would leave its back button with two
    // actions.
    QObject::connect(back, &QPushButton::clicked, parent, [] { AppNavigator::pop(); });
    return back;
}

QLabel *logo(QWidget *parent)
{
    auto *l = new QLabel(parent);
    // The image is fitted inside 192 by 141 with its proportions kept, so one side may come out
    // smaller than given.
    l->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png")).scaled(192, 141, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLabel *heading(const QString &text, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(true);
    f = ThemeManager::scaled(f, 1.4);
    l->setFont(f);
    return l;
}

// A centred column at most 420 wide inside the screen.
QVBoxLayout *centredColumn(QWidget *screen, QVBoxLayout *outer)
{
    // The stretches 1:4:1 give the content about two thirds of the row until the maximum width
    // stops it. Ignoring spacing, a 600 wide row gives 400; a 900 wide row would give 600, is held
    // at 420, and the rest goes to the sides.
    auto *row = new QHBoxLayout;
    auto *content = new QWidget(screen);
    content->setMaximumWidth(420);
    row->addStretch(1);
    row->addWidget(content, 4);
    row->addStretch(1);
    outer->addLayout(row, 1);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    // This is the upper half of the vertical centring. Callers add the matching stretch after
    // their last widget, and reach the content widget through column->parentWidget() to use it as
    // the parent of what they add.
    column->addStretch(1);
    return column;
}

void bindLoading(QWidget *screen, CustomButton *button)
{
    // Without a registered controller the button is simply left unbound, so a screen can still be
    // built.
    if (!hasAuth())
        return;
    // The screen is the context object, so the connection ends with it and the lambda cannot run
    // on a button that was deleted along with the screen. The button is first updated at the next
    // changed signal, not here.
    QObject::connect(&auth(), &AuthController::changed, screen, [button] { button->setLoading(auth().isLoading); });
}

} // namespace

// ---- ForgetPasswordScreen

ForgetPasswordScreen::ForgetPasswordScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ForgetPasswordScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(backButton(this), 0, Qt::AlignLeading);
    QVBoxLayout *column = centredColumn(this, outer);
    QWidget *content = column->parentWidget();
    column->addWidget(logo(content));
    column->addWidget(heading(tx(u"إعادة تعيين كلمة المرور", u"Reset Password", u"Şifreyi Sıfırla"), content,
                              QStringLiteral("forget_title")));
    auto *text = new QLabel(tx(u"اختر وسيلة التواصل التي تستخدمها عند إعادة تعيين كلمة المرور.",
                               u"Choose the communication method you use when resetting your password.",
                               u"Şifrenizi sıfırlarken kullandığınız iletişim yöntemini seçin."),
                            content);
    text->setWordWrap(true);
    column->addWidget(text);
    LabeledTextField::Args args;
    args.label = tx(u"البريد الإلكتروني", u"Email", u"E-posta");
    args.hint = QStringLiteral("name@example.com");
    args.keyboardType = TextKeyboard::email;
    args.textInputAction = FormFocusAction::done;
    args.prefixIcon = QStringLiteral("sms");
    args.showValidationIcon = true;
    args.trackValidity = true;
    args.validator = [](const QString &t) { return validateEmail(t); };
    // Enter in the field and the button below start the same coroutine, so both go through the
    // checks in submit().
    args.onFieldSubmitted = [this](const QString &) { startDetached(submit(), this); };
    email_ = new LabeledTextField(args, content);
    email_->setObjectName(QStringLiteral("forget_email"));
    column->addWidget(email_);
    CustomButton::Args buttonArgs;
    buttonArgs.text = tx(u"استمر", u"Continue", u"Devam et");
    buttonArgs.onTap = [this] { startDetached(submit(), this); };
    buttonArgs.fullWidth = true;
    continue_ = new CustomButton(buttonArgs, content);
    continue_->setObjectName(QStringLiteral("forget_continue"));
    column->addWidget(continue_);
    column->addStretch(1);
    bindLoading(this, continue_);
}

QCoro::Task<void> ForgetPasswordScreen::submit()
{
    // validate() returns the error, if there is one, so a true result here means that the input is
    // bad.
    if (email_->validate())
        co_return;
    AuthController &controller = auth();
    // Stops a second request, for example Enter pressed while the button's request is still
    // running.
    if (controller.isLoading)
        co_return;
    // The trimmed address is copied into the coroutine before the await. The same text goes to the
    // next screen, so the code is checked against exactly the address it was requested for, even
    // if the field is edited meanwhile.
    const QString email = email_->field()->text().trimmed();
    // The user can leave the page during the await. The QPointer lives in the coroutine and turns
    // null when the screen is destroyed, so it must be tested before any member is used again.
    QPointer<ForgetPasswordScreen> self(this);
    const bool ok = co_await controller.forgetPassword(email);
    if (!self)
        co_return;
    showFlushBarMessage(this, ok ? controller.successMessage : controller.errorMessage, !ok);
    controller.clearAllMessages();
    // The code screen is pushed on top of this one rather than replacing it, so its back button,
    // which pops, leads back to the e-mail field.
    if (ok)
        AppNavigator::push(QStringLiteral("OtpValidationScreen"), new OtpValidationScreen(email, false));
}

// ---- MyOtpTextField

MyOtpTextField::MyOtpTextField(std::function<void(const QString &)> onChanged, bool autofocus, QWidget *parent)
    : QLineEdit(parent)
{
    // One character per box keeps the joined code at four characters at most.
    setMaxLength(1);
    setFixedSize(70, 90);
    setAlignment(Qt::AlignCenter);
    setPlaceholderText(QStringLiteral("0"));
    setInputMethodHints(Qt::ImhDigitsOnly);
    setStyleSheet(QStringLiteral("QLineEdit{background:%1;border:1px solid %2;border-radius:8px;font-size:22px;}"
                                 "QLineEdit:focus{border:2px solid %3;}")
                      .arg(ColorsManager::grayLight100().name(QColor::HexArgb),
                           ColorsManager::grayLight300().name(QColor::HexArgb),
                           ColorsManager::brandBlue().name(QColor::HexArgb)));
    // textEdited fires for edits by the user but not for setText(), so filling a box from code
    // does not move the focus.
    connect(this, &QLineEdit::textEdited, this, [onChanged](const QString &t) {
        if (onChanged)
            onChanged(t);
    });
    // The box is not yet placed in a visible window while it is being constructed, so the focus
    // request waits for the event loop. With this as context, the call is dropped if the box is
    // destroyed first.
    if (autofocus)
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

// ---- OtpValidationScreen

int &OtpValidationScreen::tickIntervalMs()
{
    // The static is shared by all instances and returned by reference so that it can be assigned.
    // startCountdown() reads it when starting the timer, so a new value does not affect a
    // countdown already running.
    static int ms = 1000;
    return ms;
}

OtpValidationScreen::OtpValidationScreen(QString email, bool isFromSettings, QWidget *parent)
    : QWidget(parent), email_(std::move(email)), isFromSettings_(isFromSettings)
{
    setObjectName(QStringLiteral("OtpValidationScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(backButton(this), 0, Qt::AlignLeading);
    // From the settings the screen shows a header and a subtitle above the column; otherwise it
    // shows the logo inside the column.
    if (isFromSettings_) {
        auto *header = heading(tx(u"رمز التحقق", u"OTP Validation", u"OTP Doğrulama"), this, QStringLiteral("otp_header"));
        outer->addWidget(header);
        auto *sub = new QLabel(tx(u"الحساب الشخصي", u"Personal Account", u"Kişisel Hesap"), this);
        sub->setAlignment(Qt::AlignCenter);
        outer->addWidget(sub);
    }
    QVBoxLayout *column = centredColumn(this, outer);
    QWidget *content = column->parentWidget();
    // Replaces the 420 limit set by centredColumn() for this screen only.
    content->setMaximumWidth(560);
    if (!isFromSettings_)
        column->addWidget(logo(content));
    // QChar(0x200E) is the left-to-right mark; it keeps the bracketed Latin letters in order
    // inside the right-to-left Arabic title.
    column->addWidget(heading(tx(QStringLiteral("أدخل رمز التحقق ") + QChar(0x200E) + QStringLiteral("(OTP)"),
                                 u"Enter the verification code", u"Doğrulama kodunu girin"),
                              content, QStringLiteral("otp_title")));
    auto *sent = new QLabel(content);
    sent->setObjectName(QStringLiteral("otp_sent_to"));
    sent->setTextFormat(Qt::RichText);
    sent->setAlignment(Qt::AlignCenter);
    sent->setWordWrap(true);
    // The label is rich text, so the sentence and the address are both escaped and only the span
    // acts as markup. Passing both values to a single arg() call also matters: a "%1" inside the
    // address is not taken for a placeholder.
    sent->setText(tx(u"لقد أرسلنا إليك رمزًا مكوّنًا من 4 أرقام عبر بريدك الإلكتروني", u"We have sent you a 4-digit code via SMS",
                     u"Size SMS ile 4 haneli bir kod gönderdik")
                      .toHtmlEscaped() +
                  QStringLiteral(" <span style=\"color:%1\">%2</span>")
                      .arg(ColorsManager::brandBlue().name(), email_.toHtmlEscaped()));
    column->addWidget(sent);
    auto *boxesRow = new QWidget(content);
    // The digits are read from left to right in every language, so the row must not be mirrored in
    // a right-to-left interface. Otherwise box 0 would stand at the right while validate() still
    // takes it as the first digit.
    boxesRow->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(boxesRow);
    row->addStretch(1);
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value, so each box reports its own position to onBoxChanged().
        // Only the first box asks for the focus.
        boxes_[i] = new MyOtpTextField([this, i](const QString &t) { onBoxChanged(i, t); }, i == 0, boxesRow);
        boxes_[i]->setObjectName(QStringLiteral("otp_digit_%1").arg(i + 1));
        row->addWidget(boxes_[i]);
    }
    row->addStretch(1);
    column->addWidget(boxesRow);

    auto *countdownRow = new QHBoxLayout;
    countdownRow->addStretch(1);
    resendIn_ = new QLabel(tx(u"إعادة الإرسال خلال", u"Resend in", u"Yeniden gönder"), content);
    countdownRow->addWidget(resendIn_);
    countdown_ = new QLabel(content);
    countdown_->setObjectName(QStringLiteral("otp_countdown"));
    countdownRow->addWidget(countdown_);
    resend_ = new QPushButton(tx(u"إعادة الإرسال", u"Resend", u"Yeniden gönder"), content);
    resend_->setObjectName(QStringLiteral("otp_resend"));
    resend_->setFlat(true);
    resend_->setCursor(Qt::PointingHandCursor);
    connect(resend_, &QPushButton::clicked, this, [this] { startDetached(resend(), this); });
    countdownRow->addWidget(resend_);
    countdownRow->addStretch(1);
    column->addLayout(countdownRow);

    CustomButton::Args args;
    args.text = tx(u"تحقق", u"Validate", u"Doğrula");
    args.onTap = [this] { startDetached(validate(), this); };
    args.fullWidth = true;
    validate_ = new CustomButton(args, content);
    validate_->setObjectName(QStringLiteral("otp_validate"));
    column->addWidget(validate_);
    column->addStretch(1);
    bindLoading(this, validate_);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        // After a start at 60, the 60th tick brings the counter to 0 and refresh() shows the
        // resend button; the 61st finds it below 1 and stops the timer. The counter therefore
        // never becomes negative.
        if (secondsLeft_ < 1) {
            timer_->stop();
            return;
        }
        --secondsLeft_;
        refresh();
    });
    // This has to stay after the creation of the timer and of the countdown row, since
    // startCountdown() and refresh() use those pointers without a null check.
    startCountdown();
}

QString OtpValidationScreen::countdownText() const
{
    // Pads the seconds to two digits: 7 gives "00:07" and 0 gives "00:00". The start value is
    // shown as "00:60", as the minutes part is fixed text.
    return QStringLiteral("00:%1").arg(secondsLeft_, 2, 10, QLatin1Char('0'));
}

void OtpValidationScreen::startCountdown()
{
    timer_->stop();
    secondsLeft_ = 60;
    // Shows the full time at once and hides the resend button; without it the old state would stay
    // until the first tick.
    refresh();
    timer_->start(tickIntervalMs());
}

void OtpValidationScreen::refresh()
{
    // The end is recognised by the displayed text, here and in resend(), so a change to the format
    // of countdownText() must be carried into both comparisons.
    const bool done = countdownText() == QLatin1String("00:00");
    resendIn_->setVisible(!done);
    countdown_->setVisible(!done);
    countdown_->setText(countdownText() + QLatin1Char(' ') + tx(u"ثوانٍ", u"seconds", u"saniye"));
    resend_->setVisible(done);
}

void OtpValidationScreen::onBoxChanged(int i, const QString &text)
{
    // Typing moves the focus one box forward and emptying a box moves it one back. The index tests
    // keep it in the array: typing in box 3 or emptying box 0 leaves the focus where it is.
    if (!text.isEmpty()) {
        if (i < 3)
            boxes_[i + 1]->setFocus(Qt::OtherFocusReason);
    } else if (i > 0) {
        boxes_[i - 1]->setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<void> OtpValidationScreen::validate()
{
    QString code;
    // Joins the boxes in array order, so 1, 2, 3, 4 becomes "1234". The first empty box ends the
    // attempt before any request is made.
    for (MyOtpTextField *b : boxes_) {
        if (b->text().isEmpty()) {
            // The snack bar is itself a coroutine; it is started detached so that validate() ends
            // without waiting for it.
            startDetached(AppSnackBar::danger(tx(u"الرجاء إدخال رمز التحقق المرسل إلى رقم الايميل الخاص بك.",
                                                 u"Please enter the verification code sent to your email address.",
                                                 u"Lütfen e-posta adresinize gönderilen doğrulama kodunu giriniz."),
                                              std::nullopt, this));
            co_return;
        }
        code += b->text();
    }
    AuthController &controller = auth();
    if (controller.isLoading)
        co_return;
    QPointer<OtpValidationScreen> self(this);
    const bool ok = co_await controller.verifyOtp(email_, code);
    if (!self)
        co_return;
    showFlushBarMessage(this, ok ? controller.successMessage : controller.errorMessage, !ok);
    // The token is copied before the controller's state is cleared, and a missing one becomes an
    // empty string.
    const QString token = controller.resetToken.value_or(QString());
    controller.clearAllMessages();
    if (ok)
        AppNavigator::clearAndShow(QStringLiteral("ResetPasswordScreen"), new ResetPasswordScreen(email_, token));
}

QCoro::Task<void> OtpValidationScreen::resend()
{
    // The button is hidden during the countdown, but this method is public, so the waiting time is
    // enforced here as well.
    if (countdownText() != QLatin1String("00:00"))
        co_return;
    AuthController &controller = auth();
    QPointer<OtpValidationScreen> self(this);
    const bool ok = co_await controller.forgetPassword(email_);
    if (!self)
        co_return;
    showFlushBarMessage(this, ok ? controller.successMessage : controller.errorMessage, !ok);
    controller.clearAllMessages();
    // Only a successful request starts a new wait. After a failure the countdown stays at zero and
    // the button remains visible for another try.
    if (ok)
        startCountdown();
}

// ---- ResetPasswordScreen

ResetPasswordScreen::ResetPasswordScreen(QString email, QString resetToken, QWidget *parent)
    : QWidget(parent), email_(std::move(email)), resetToken_(std::move(resetToken))
{
    setObjectName(QStringLiteral("ResetPasswordScreen"));
    auto *outer = new QVBoxLayout(this);
    // The recovery screens are gone from the stack: back leads to the sign-in.
    QPushButton *back = backButton(this);
    // Removes the pop connected in backButton(), whose receiver is this screen. It must run before
    // the connect below, which has the same receiver and would be removed too.
    back->disconnect(this);
    connect(back, &QPushButton::clicked, this,
            [] { AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen()); });
    outer->addWidget(back, 0, Qt::AlignLeading);
    QVBoxLayout *column = centredColumn(this, outer);
    QWidget *content = column->parentWidget();
    column->addWidget(logo(content));
    column->addWidget(heading(tx(u"تغيير كلمة السر", u"Change Password", u"Şifre Değiştir"), content,
                              QStringLiteral("reset_title")));
    auto *text = new QLabel(tx(u"قم بتعيين كلمة سر جديدة بعد التحقق من هويتك لتسهيل استعادة الحساب بأمان وسلاسة.",
                               u"Set a new password after verifying your identity to make account recovery secure and easy.",
                               u"Hesap kurtarmayı güvenli ve kolay hale getirmek için kimliğinizi doğruladıktan sonra yeni bir şifre belirleyin."),
                            content);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);

    // Holds the settings that both password fields share; the validator and the action of the
    // eye-side icon tap are added per field, because they refer to different members.
    auto fieldArgs = [](const QString &label) {
        LabeledTextField::Args args;
        args.label = label;
        args.hint = label;
        args.textInputAction = FormFocusAction::done;
        args.prefixIcon = QStringLiteral("lock");
        args.suffixIcon = QStringLiteral("lock");
        args.isPassword = true;
        args.obscureText = true;
        args.trackValidity = true;
        return args;
    };
    LabeledTextField::Args p = fieldArgs(tx(u"كلمة المرور", u"Password", u"Şifre"));
    p.validator = [](const QString &t) { return validateNewPassword(t); };
    p.onSuffixIconTap = [this] {
        // Flips the flag first and then applies it, so the flag and the echo mode agree after each
        // tap. Each field has its own flag and can be revealed separately.
        obscured1_ = !obscured1_;
        password_->field()->setEchoMode(obscured1_ ? QLineEdit::Password : QLineEdit::Normal);
    };
    password_ = new LabeledTextField(p, content);
    password_->setObjectName(QStringLiteral("reset_password"));
    column->addWidget(password_);
    LabeledTextField::Args c = fieldArgs(tx(u"تأكيد الكلمة الجديدة", u"Confirm New Password", u"Yeni Şifreyi Onayla"));
    // The password is read when the validator runs, not when it is created, so the comparison uses
    // the current text. password_ has to be created before this validator can run.
    c.validator = [this](const QString &t) { return validatePasswordConfirmation(password_->field()->text(), t); };
    c.onSuffixIconTap = [this] {
        obscured2_ = !obscured2_;
        confirm_->field()->setEchoMode(obscured2_ ? QLineEdit::Password : QLineEdit::Normal);
    };
    confirm_ = new LabeledTextField(c, content);
    confirm_->setObjectName(QStringLiteral("reset_confirm"));
    column->addWidget(confirm_);
    CustomButton::Args args;
    args.text = tx(u"إعادة تعيين كلمة المرور", u"Reset Password", u"Şifreyi Sıfırla");
    args.onTap = [this] { startDetached(submit(), this); };
    args.fullWidth = true;
    reset_ = new CustomButton(args, content);
    reset_->setObjectName(QStringLiteral("reset_submit"));
    column->addWidget(reset_);
    column->addStretch(1);
    bindLoading(this, reset_);
}

QCoro::Task<void> ResetPasswordScreen::submit()
{
    // Both results are stored before they are tested. Writing the two calls directly into the
    // condition would skip the second field whenever the first one fails.
    const bool bad1 = password_->validate().has_value();
    const bool bad2 = confirm_->validate().has_value();
    if (bad1 || bad2)
        co_return;
    AuthController &controller = auth();
    if (controller.isLoading)
        co_return;
    QPointer<ResetPasswordScreen> self(this);
    // Both texts are sent as typed, without trimming; the validator has already refused a password
    // with a space at either end.
    const QString password = password_->field()->text();
    const QString confirmation = confirm_->field()->text();
    const bool ok = co_await controller.resetPassword(email_, password, confirmation, resetToken_);
    if (!self)
        co_return;
    showFlushBarMessage(this, ok ? controller.successMessage : controller.errorMessage, !ok);
    controller.clearAllMessages();
    // On success the user starts again at a new sign-in page. On failure this screen stays with
    // the entered text and the same token, so the form can be sent again.
    if (ok)
        AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen());
}
