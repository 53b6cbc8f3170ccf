/*
 * Lets a user who is signed in on another device confirm by an e-mailed code and sign in here. The
 * page has two states, chosen by codeSent_: first only the send button, then the code field, the
 * confirm button and a resend option that a cooldown holds back. _sendCode() moves it to the
 * second state and _confirm() ends it by showing the language page. Visibility and loading are set
 * in refresh(), so code that changes codeSent_ or the cooldown has to call it afterwards.
 */
#include "views/auth/session_release_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/otp_code_field.h"
#include "views/language/language_screen.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

// Returns nullopt for missing or blank text, which makes deviceLine() leave the row out. Text that
// is not an ISO date is returned unchanged, so the user still sees what was received.
std::optional<QString> _formatLastActive(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // The form with milliseconds is tried first and the plain ISO form second. A time with an
    // offset or Z is converted to local time below; one without is already taken as local.
    QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text->trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        return *text;
    const QDateTime local = parsed.toLocalTime();
    // On a machine set to UTC, "2024-03-05T14:07:09Z" becomes "2024/03/05  14:07", with two spaces
    // before the time.
    return QString::number(local.date().year()) + local.toString(QStringLiteral("/MM/dd  HH:mm"));
}

namespace {

QString enterCodeText(const QString &email)
{
    return tx(QStringLiteral("أدخل الرمز المرسل إلى ") + email, QStringLiteral("Enter the code sent to ") + email,
              email + QStringLiteral(" adresine gönderilen kodu girin"));
}

AuthController &auth()
{
    return Registry::instance().get<AuthController>();
}

QLabel *deviceLine(QWidget *parent, const QString &label, const std::optional<QString> &value, const QString &name)
{
    // A missing or blank value gives no label at all, so the caller must test the result for null.
    if (!value || value->trimmed().isEmpty())
        return nullptr;
    auto *line = new QLabel(parent);
    line->setObjectName(name);
    line->setTextFormat(Qt::RichText);
    // The label is rich text, so the name and the value are both escaped; markup inside a received
    // value is shown as plain characters.
    line->setText(label.toHtmlEscaped() + QStringLiteral(": <span style=\"font-weight:600\">") + value->toHtmlEscaped() +
                  QStringLiteral("</span>"));
    return line;
}

} // namespace

int &SessionReleaseScreen::tickIntervalMs()
{
    // One value for all instances, returned by reference so that it can be changed; it takes
    // effect the next time the cooldown starts.
    static int ms = 1000;
    return ms;
}

// The password is kept for the lifetime of the screen, because requesting the code and confirming
// it both send it again. The failure supplies the details of the other session.
SessionReleaseScreen::SessionReleaseScreen(QString email, QString password, Failure failure, QWidget *parent)
    : QWidget(parent), email_(std::move(email)), password_(std::move(password)), failure_(std::move(failure))
{
    setObjectName(QStringLiteral("SessionReleaseScreen"));
    auto *outer = new QVBoxLayout(this);
    auto *back = new QPushButton(isArabic() ? QStringLiteral("→") : QStringLiteral("←"), this);
    back->setObjectName(QStringLiteral("release_back"));
    back->setFlat(true);
    back->setFixedWidth(40);
    connect(back, &QPushButton::clicked, this, [] { AppNavigator::pop(); });
    outer->addWidget(back, 0, Qt::AlignLeading);

    auto *scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area, which the word-wrapped explanation needs
    // to break its lines properly.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(12);

    auto *logo = new QLabel(body);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png")).scaledToHeight(110, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    auto *title = new QLabel(tx(u"أنت مسجّل الدخول على جهاز آخر", u"You're signed in on another device",
                                u"Başka bir cihazda oturum açıksınız"),
                             body);
    title->setObjectName(QStringLiteral("release_title"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *explanation = new QLabel(
        tx(u"لتسجيل الدخول على هذا الجهاز، أكّد هويتك برمز يُرسل إلى بريدك، وسيتم إنهاء الجلسة الأخرى.",
           u"To sign in here, confirm your identity with a code sent to your email. Your other session will be signed out.",
           u"Bu cihazda oturum açmak için e-postanıza gönderilen kodla kimliğinizi doğrulayın. Diğer oturumunuz kapatılacaktır."),
        body);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    auto *device = new QFrame(body);
    device->setObjectName(QStringLiteral("release_device_box"));
    device->setFrameShape(QFrame::StyledPanel);
    auto *deviceColumn = new QVBoxLayout(device);
    const std::pair<QString, std::optional<QString>> lines[] = {
        {tx(u"الجهاز", u"Device", u"Cihaz"), failure_.deviceType},
        {tx(u"الإصدار", u"Version", u"Sürüm"), failure_.appVersion},
        {tx(u"آخر نشاط", u"Last active", u"Son etkinlik"), _formatLastActive(failure_.lastUsedAt)},
    };
    // The object names are matched to the lines above by position, so both arrays must keep the
    // same order and length, as must the loop bound of 3.
    const char *names[] = {"release_device_type", "release_app_version", "release_last_active"};
    for (int i = 0; i < 3; ++i)
        if (QLabel *line = deviceLine(device, lines[i].first, lines[i].second, QString::fromLatin1(names[i])))
            deviceColumn->addWidget(line);
    column->addWidget(device);

    CustomButton::Args sendArgs;
    sendArgs.text = tx(u"إرسال رمز التحقق", u"Send verification code", u"Doğrulama kodu gönder");
    sendArgs.onTap = [this] { startDetached(_sendCode(), this); };
    sendArgs.fullWidth = true;
    send_ = new CustomButton(sendArgs, body);
    send_->setObjectName(QStringLiteral("release_send"));
    column->addWidget(send_);

    enterCode_ = new QLabel(enterCodeText(email_), body);
    enterCode_->setObjectName(QStringLiteral("release_enter_code"));
    enterCode_->setAlignment(Qt::AlignCenter);
    column->addWidget(enterCode_);
    code_ = new OtpCodeField({}, 4, body);
    code_->setObjectName(QStringLiteral("release_code"));
    column->addWidget(code_);
    resendIn_ = new QLabel(body);
    resendIn_->setObjectName(QStringLiteral("release_resend_in"));
    resendIn_->setAlignment(Qt::AlignCenter);
    column->addWidget(resendIn_);
    resend_ = new QPushButton(tx(u"إعادة إرسال الرمز", u"Resend code", u"Kodu tekrar gönder"), body);
    resend_->setObjectName(QStringLiteral("release_resend"));
    resend_->setFlat(true);
    resend_->setCursor(Qt::PointingHandCursor);
    connect(resend_, &QPushButton::clicked, this, [this] { startDetached(_sendCode(), this); });
    column->addWidget(resend_, 0, Qt::AlignHCenter);
    CustomButton::Args confirmArgs;
    confirmArgs.text = tx(u"تأكيد وتسجيل الدخول", u"Confirm and sign in", u"Onayla ve giriş yap");
    confirmArgs.onTap = [this] { startDetached(_confirm(), this); };
    confirmArgs.fullWidth = true;
    confirm_ = new CustomButton(confirmArgs, body);
    confirm_->setObjectName(QStringLiteral("release_confirm"));
    column->addWidget(confirm_);
    column->addStretch(1);
    scroll->setWidget(body);

    cooldown_ = new QTimer(this);
    connect(cooldown_, &QTimer::timeout, this, [this] {
        // The tick that brings the counter to 0 already shows the resend button through refresh();
        // the following tick only stops the timer.
        if (cooldownSeconds_ < 1) {
            cooldown_->stop();
            return;
        }
        --cooldownSeconds_;
        refresh();
    });
    // The loading state belongs to the controller, so the page redraws when the controller reports
    // a change. Without a registered controller the page can still be built, and refresh() treats
    // it as not loading.
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>())
        connect(&auth(), &AuthController::changed, this, [this] { refresh(); });
    // Sets the first state, with the code widgets hidden. It must come after all widgets are
    // created, because refresh() uses them without null checks.
    refresh();
}

void SessionReleaseScreen::refresh()
{
    const bool loading = Registry::hasInstance() && Registry::instance().isRegistered<AuthController>() && auth().isLoading;
    send_->setLoading(loading);
    confirm_->setLoading(loading);
    send_->setVisible(!codeSent_);
    enterCode_->setVisible(codeSent_);
    code_->setVisible(codeSent_);
    confirm_->setVisible(codeSent_);
    // Once a code has been sent, exactly one of these two is visible: the waiting text at 60 to 1
    // seconds, the button at 0.
    resendIn_->setVisible(codeSent_ && cooldownSeconds_ > 0);
    resend_->setVisible(codeSent_ && cooldownSeconds_ <= 0);
    const QString s = QString::number(cooldownSeconds_);
    resendIn_->setText(tx(QStringLiteral("إعادة الإرسال بعد ") + s + QStringLiteral(" ثانية"),
                          QStringLiteral("Resend in ") + s + QStringLiteral("s"), s + QStringLiteral(" sn sonra tekrar gönder")));
}

QCoro::Task<void> SessionReleaseScreen::_sendCode()
{
    QPointer<SessionReleaseScreen> self(this);
    AuthController &controller = auth();
    // A local copy lets the success message name the address used for this request.
    const QString email = email_;
    const bool ok = co_await controller.requestSessionRelease(email_, password_);
    // The screen may have been closed during the await; after that no member may be used, so this
    // test comes directly after it.
    if (!self)
        co_return;
    // The success text is built here from the address, while the error text comes from the
    // controller and has to be read before the messages are cleared.
    showFlushBarMessage(this, ok ? enterCodeText(email) : controller.errorMessage, !ok);
    controller.clearAllMessages();
    if (ok) {
        // The flag is set before the cooldown starts, because _startCooldown() calls refresh(),
        // which shows the code widgets only when it is true. A failed resend leaves the flag and
        // the counter as they were.
        codeSent_ = true;
        _startCooldown();
    }
}

void SessionReleaseScreen::_startCooldown()
{
    cooldown_->stop();
    cooldownSeconds_ = 60;
    // Hides the resend button and shows 60 at once instead of one tick later.
    refresh();
    cooldown_->start(tickIntervalMs());
}

QCoro::Task<void> SessionReleaseScreen::_confirm()
{
    const QString code = code_->_code();
    // An incomplete code, for example "123", is refused here without a request; the hint runs
    // detached and the page stays usable.
    if (code.size() < 4) {
        startDetached(AppSnackBar::danger(tx(u"أدخل رمز التحقق المكوّن من 4 أرقام", u"Enter the 4-digit verification code",
                                             u"4 haneli doğrulama kodunu girin"),
                                          std::nullopt, this));
        co_return;
    }
    QPointer<SessionReleaseScreen> self(this);
    AuthController &controller = auth();
    const bool ok = co_await controller.confirmSessionRelease(email_, code, password_);
    if (!self)
        co_return;
    // On success the language page replaces everything, so the coroutine returns without touching
    // this screen again. On failure the page stays open with the error shown, and the code can be
    // corrected or requested again.
    if (ok) {
        AppNavigator::clearAndShow(QStringLiteral("LanguageScreen"), new LanguageScreen());
        co_return;
    }
    showFlushBarMessage(this, controller.errorMessage, true);
    controller.clearAllMessages();
}
