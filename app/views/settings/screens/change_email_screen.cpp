/*
 * Changes the sign-in address, or just verifies the current one, in two stacked steps: request a
 * code, then enter it. The coroutines that call the service share loading_ as a guard, so one
 * request runs at a time. Both kinds of code request end in codeRequested(), which opens the code
 * step and starts the resend cooldown. render() turns the state fields into widget state, so a
 * change to them shows up after the next render(). A confirmed code refreshes the signed-in user
 * and closes the screen with the new address.
 */
#include "views/settings/screens/change_email_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/icon_text.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/otp_code_field.h"
#include "services/auth/auth_service.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks the service up at each use, so the screen keeps no reference of its own.
AuthService &authService() { return Registry::instance().get<AuthService>(); }

QString codeSentText() { return tx(u"تم إرسال رمز التحقق", u"A verification code has been sent", u"Doğrulama kodu gönderildi"); }

// Makes a bold label for an email address. The fixed left-to-right direction keeps the address in
// order on a right-to-left page, and plain text format stops Qt from reading its content as
// markup.
QLabel *ltrLabel(const QString &text, int size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setLayoutDirection(Qt::LeftToRight);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(size);
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// Builds both steps in either mode, because render() writes to widgets of both. They must exist
// before the first render() at the end.
ChangeEmailScreen::ChangeEmailScreen(QString currentEmail, bool verifyOnly, QWidget *parent)
    : QWidget(parent), currentEmail_(std::move(currentEmail)), verifyOnly_(verifyOnly)
{
    setObjectName(QStringLiteral("ChangeEmailScreen"));
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("email_cooldown_timer"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &ChangeEmailScreen::_tick);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("email_back"));
    back->setAutoRaise(true);
    back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    // Leaving this way returns an empty QVariant, whereas a confirmed code returns the address, so
    // the caller can tell the two apart.
    connect(back, &QToolButton::clicked, this, [] { AppNavigator::pop(QVariant()); });
    barRow->addWidget(back);
    auto *title = liveText(new QLabel(bar), verifyOnly_ ? LiveText{u"تأكيد البريد", u"Verify email", u"E-postayı doğrula"}
                                                        : LiveText{u"تغيير البريد الإلكتروني", u"Change email", u"E-postayı değiştir"});
    title->setObjectName(QStringLiteral("email_title"));
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title->setFont(tf);
    barRow->addWidget(title, 1);
    outer->addWidget(bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    steps_ = new QStackedWidget;
    // The order matters: render() selects the request step as index 0 and the code step as index
    // 1.
    steps_->addWidget(_buildRequestStep());
    steps_->addWidget(_buildVerifyStep());
    auto *padded = new QWidget;
    auto *paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(16, 16, 16, 16);
    paddedLayout->addWidget(steps_);
    paddedLayout->addStretch(1);
    scroll->setWidget(padded);
    outer->addWidget(scroll, 1);
    // The resend line counts down in the active language.
    connect(&activeLanguageObs(), &ObservableBase::changed, this, &ChangeEmailScreen::render);
    render();
    // Verify-only mode skips the request form, so the code is requested without a tap. The zero
    // timer defers this until the event loop runs, after construction, and having the screen as
    // its context cancels it if the screen is destroyed first.
    if (verifyOnly_)
        QTimer::singleShot(0, this, [this] { startDetached(_requestVerification(), this); });
}

QWidget *ChangeEmailScreen::_currentEmailCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("email_current_card"));
    card->setStyleSheet(QStringLiteral("#email_current_card { border: 1px solid rgba(142,142,147,0.3); border-radius: 10px; }"));
    auto *column = new QVBoxLayout(card);
    auto *caption = liveText(new QLabel(card), {u"البريد الحالي", u"Current email", u"Mevcut e-posta"});
    caption->setStyleSheet(QStringLiteral("color: #8E8E93; font-size: 12px;"));
    column->addWidget(caption);
    QLabel *email = ltrLabel(currentEmail_, 14, card);
    email->setObjectName(QStringLiteral("email_current"));
    column->addWidget(email);
    return card;
}

QWidget *ChangeEmailScreen::_noticeBox(LiveText text, const QColor &colour) { return settingsNotice(text, colour); }

QWidget *ChangeEmailScreen::_buildRequestStep()
{
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(_currentEmailCard());
    newEmail_ = settingsEmailField({u"البريد الإلكتروني الجديد", u"New email address", u"Yeni e-posta adresi"}, "email_new", step);
    column->addWidget(newEmail_);
    LabeledTextField::Args passwordArgs;
    passwordArgs.hint = QString(8, QChar(0x2022));
    passwordArgs.isPassword = true;
    passwordArgs.obscureText = true;
    passwordArgs.trackValidity = true;
    // Checks just that something was typed; an empty text gives the message and std::nullopt means
    // valid.
    passwordArgs.validator = [](const QString &t) -> std::optional<QString> {
        if (t.isEmpty())
            return tx(u"مطلوب", u"is required", u"gerekli");
        return std::nullopt;
    };
    password_ = new LabeledTextField(passwordArgs, step);
    password_->setObjectName(QStringLiteral("email_password"));
    liveText(password_, {u"كلمة المرور الحالية", u"Current password", u"Mevcut şifre"});
    password_->field()->setEchoMode(QLineEdit::Password);
    column->addWidget(password_);
    column->addWidget(_noticeBox({u"كلمة المرور مطلوبة حتى لا يقدر أحد غيرك على تغيير بريد الدخول.",
                                  u"Your password is required so nobody else can move your sign-in address.",
                                  u"Giriş adresinizi başkasının değiştirememesi için şifreniz gereklidir."},
                                 QColor::fromRgba(0xFF8E8E93)));
    column->addWidget(_noticeBox({u"هذا هو معرّف دخولك في كل الصيدليات التي تعمل بها — تغييره يغيّر طريقة دخولك في كلٍّ منها.",
                                  u"This is your sign-in identity across every pharmacy you work in — changing it changes how you sign in everywhere.",
                                  u"Bu, çalıştığınız tüm eczanelerdeki giriş kimliğinizdir — değiştirmek hepsinde girişinizi değiştirir."},
                                 QColor::fromRgba(0xFFEF4444)));
    // Created without an action, because render() sets the tap action and takes it away while a
    // request is running.
    send_ = liveText(settingsButton(QString(), "email_send", {}, step), {u"إرسال رمز التحقق", u"Send verification code", u"Doğrulama kodu gönder"});
    column->addWidget(send_);
    return step;
}

QWidget *ChangeEmailScreen::_buildVerifyStep()
{
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel *icon = ImageHelper::appSvgLabel(QStringLiteral("sms"), QColor::fromRgba(0xFF0277BF), 56, step);
    icon->setObjectName(QStringLiteral("email_verify_icon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *sent = liveText(new QLabel(step), {u"أرسلنا رمزًا من 4 أرقام إلى", u"We sent a 4-digit code to", u"4 haneli kodu şu adrese gönderdik"});
    sent->setAlignment(Qt::AlignCenter);
    column->addWidget(sent);
    // Starts empty; render() fills it from targetEmail_, which a successful request sets.
    target_ = ltrLabel(QString(), 15, step);
    target_->setObjectName(QStringLiteral("email_target"));
    target_->setAlignment(Qt::AlignCenter);
    column->addWidget(target_);
    codeField_ = new OtpCodeField([this](const QString &code) { code_ = code; }, 4, step);
    codeField_->setObjectName(QStringLiteral("email_code"));
    column->addWidget(codeField_, 0, Qt::AlignHCenter);
    confirm_ = liveText(settingsButton(QString(), "email_confirm", {}, step), {u"تأكيد وتحقق", u"Confirm and verify", u"Onayla ve doğrula"});
    column->addWidget(confirm_);
    resend_ = new QPushButton(step);
    resend_->setObjectName(QStringLiteral("email_resend"));
    resend_->setFlat(true);
    // Repeats the request that fits the mode. Passing true skips the form validators, whose fields
    // are on the step that is now hidden.
    connect(resend_, &QPushButton::clicked, this, [this] {
        if (verifyOnly_)
            startDetached(_requestVerification(), this);
        else
            startDetached(_requestCode(true), this);
    });
    column->addWidget(resend_, 0, Qt::AlignHCenter);
    different_ = new QPushButton(step);
    liveText(different_, {u"استخدام بريد آخر", u"Use a different address", u"Farklı bir adres kullan"});
    different_->setObjectName(QStringLiteral("email_different"));
    different_->setFlat(true);
    // Verify-only mode has no other address to offer, and render() would keep the code step open
    // there anyway.
    different_->setVisible(!verifyOnly_);
    connect(different_, &QPushButton::clicked, this, [this] { _useDifferentAddress(); });
    column->addWidget(different_, 0, Qt::AlignHCenter);
    return step;
}

// Brings the widgets in line with codeSent_, verifyOnly_, targetEmail_, cooldown_ and loading_. It
// only reads those fields, so it can be called after any change and repeated without effect on the
// flow.
void ChangeEmailScreen::render()
{
    steps_->setCurrentIndex(codeSent_ || verifyOnly_ ? 1 : 0);
    target_->setText(targetEmail_);
    QString resend = tx(u"إعادة إرسال الرمز", u"Resend code", u"Kodu tekrar gönder");
    // With 42 seconds left the button reads "Resend code (42)" and is disabled; at 0 the suffix
    // disappears and it can be pressed unless a request is running.
    if (cooldown_ > 0)
        resend += QStringLiteral(" (") + QString::number(cooldown_) + QStringLiteral(")");
    resend_->setText(resend);
    resend_->setEnabled(cooldown_ <= 0 && !loading_);
    different_->setEnabled(!loading_);
    // While loading, the buttons get an empty callback, so a tap starts nothing. The render()
    // after the request puts the real action back.
    const auto action = [this](std::function<void()> run) { return loading_ ? CustomButton::Callback() : CustomButton::Callback(run); };
    send_->setTapAction(action([this] { startDetached(_requestCode(false), this); }));
    send_->setLoading(loading_);
    confirm_->setTapAction(action([this] { startDetached(_confirmCode(), this); }));
    confirm_->setLoading(loading_);
}

void ChangeEmailScreen::setLoading(bool loading)
{
    loading_ = loading;
    render();
}

// Counts down one second per tick. The tick from 1 to 0 still renders, which enables the resend
// button; the tick after that finds 0 and stops the timer.
void ChangeEmailScreen::_tick()
{
    if (cooldown_ < 1) {
        timer_->stop();
        return;
    }
    --cooldown_;
    render();
}

// Begins a full 60 seconds, also when an earlier countdown is still running.
void ChangeEmailScreen::_startCooldown()
{
    timer_->stop();
    cooldown_ = 60;
    timer_->start();
    render();
}

void ChangeEmailScreen::_useDifferentAddress()
{
    // Ignored during a request, because a successful answer would set codeSent_ and bring the code
    // step back.
    if (loading_)
        return;
    codeSent_ = false;
    code_.clear();
    // Empties the boxes from the last to the first, 3, 2, 1, 0 for the four digits, so an old code
    // is not left for the next address.
    for (int i = codeField_->length() - 1; i >= 0; --i)
        codeField_->_setBox(i, QString());
    render();
}

// Common end of both kinds of request. On failure codeSent_ and targetEmail_ stay as they were: a
// failed first request remains on the form, a failed resend remains on the code step, and no new
// cooldown begins.
void ChangeEmailScreen::codeRequested(const Result<QString> &result, const QString &target)
{
    setLoading(false);
    if (result.isLeft()) {
        settingsSnack(this, AppSnackBarType::danger, result.failure().message());
        return;
    }
    // Both fields are set before _startCooldown(), whose render() is what shows the code step and
    // the address.
    codeSent_ = true;
    targetEmail_ = target;
    _startCooldown();
    settingsSnack(this, AppSnackBarType::success, codeSentText());
}

QCoro::Task<void> ChangeEmailScreen::_requestCode(bool isResend)
{
    if (loading_)
        co_return;
    if (!isResend) {
        // Both validators run before the test, so two bad fields are marked together. Joining the
        // calls directly with || would skip the second after the first fails.
        const bool bad1 = newEmail_->validate().has_value();
        const bool bad2 = password_->validate().has_value();
        if (bad1 || bad2)
            co_return;
    }
    // A first send has already had its password validated; this covers a resend, which skips the
    // validators and has no visible field to mark, hence the snack bar.
    if (password_->field()->text().isEmpty()) {
        settingsSnack(this, AppSnackBarType::warning, tx(u"مطلوب", u"is required", u"gerekli"));
        co_return;
    }
    // The screen can be destroyed while the request is awaited. The pointer then turns null, and
    // no member may be touched after co_await without checking it.
    QPointer<ChangeEmailScreen> self(this);
    setLoading(true);
    // One trimmed copy serves both the request and the later display, so the code step names
    // exactly the address that was sent.
    const QString address = newEmail_->field()->text().trimmed();
    const Result<QString> result = co_await authService().requestEmailChange(address, password_->field()->text());
    if (self)
        codeRequested(result, address);
}

// Needs no form input: it asks for a code for the signed-in user, and a success shows
// currentEmail_ as the target.
QCoro::Task<void> ChangeEmailScreen::_requestVerification()
{
    if (loading_)
        co_return;
    QPointer<ChangeEmailScreen> self(this);
    setLoading(true);
    const Result<QString> result = co_await authService().requestEmailVerification();
    if (self)
        codeRequested(result, currentEmail_);
}

// Confirms the code in both modes, for a new address as well as for verifying the current one.
QCoro::Task<void> ChangeEmailScreen::_confirmCode()
{
    if (loading_)
        co_return;
    // The digits in the boxes now (a paste fills them without a change per box).
    code_ = codeField_->_code();
    // With three boxes filled the size is 3, so the user gets a warning and the service is not
    // called.
    if (code_.size() != 4) {
        settingsSnack(this, AppSnackBarType::warning,
                      tx(u"أدخل الرمز المكوّن من 4 أرقام", u"Enter the 4-digit code", u"4 haneli kodu girin"));
        co_return;
    }
    QPointer<ChangeEmailScreen> self(this);
    setLoading(true);
    const Result<QString> result = co_await authService().confirmEmailChange(code_);
    if (!self)
        co_return;
    // Loading ends before the result is examined, so after a wrong code the buttons work again and
    // the user can retry on the same step.
    setLoading(false);
    if (result.isLeft()) {
        settingsSnack(this, AppSnackBarType::danger, result.failure().message());
        co_return;
    }
    // The signed-in session takes the stored user (its address and the verified mark).
    if (Registry::instance().isRegistered<AuthController>()) {
        // The user is replaced before changed() is emitted, so listeners read the new one. If no
        // user is stored, the session keeps the one it has.
        AuthController &auth = Registry::instance().get<AuthController>();
        if (std::optional<User> stored = authService().getCurrentUser()) {
            auth.user = stored;
            emit auth.changed();
        }
    }
    settingsSnack(this, AppSnackBarType::success,
                  tx(u"تم تحديث بريدك الإلكتروني", u"Your email address has been updated", u"E-posta adresiniz güncellendi"));
    // The address returned by the service takes precedence; an empty one falls back to the address
    // shown on the code step.
    const QString address = result.value().isEmpty() ? targetEmail_ : result.value();
    AppNavigator::pop(QVariant(address));
}
