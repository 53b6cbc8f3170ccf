#include "views/auth/login_screen.h"

#include "core/styles/theme_manager.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "core/forms/app_text_form_field.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "views/shell/screen_factories.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/email_helpers.h"
#include "core/utils/responsive.h"
#include "core/utils/validators.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_button.h"
#include "views/language/language_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

std::optional<QString> validateLoginPassword(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return tx(u"كلمة المرور مطلوبة!", u"Password is required !", u"Şifre gerekli!");
    if (trimmed.size() < 7)
        return tx(u"كلمة المرور يجب أن تكون 8 خانات على الأقل", u"Password must be at least 8 characters",
                  u"Şifre en az 8 karakter olmalıdır");
    return std::nullopt;
}

namespace {

QLabel *errorLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    l->setWordWrap(true);
    // The line is kept while empty, so that a message showing never moves the fields below it.
    l->setMinimumHeight(l->fontMetrics().lineSpacing());
    QSizePolicy policy = l->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    l->setSizePolicy(policy);
    l->hide();
    return l;
}

// The sign-in picture, covering its half of the window whatever the window's shape.
class CoverPicture : public QWidget {
public:
    CoverPicture(const QString &resource, QWidget *parent) : QWidget(parent), picture_(resource)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (picture_.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        p.drawPixmap(target, picture_);
    }

private:
    QPixmap picture_;
};

QPushButton *linkButton(const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginScreen"));
    auto *split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    auto *picture = new CoverPicture(QStringLiteral(":/assets/images/desktop_login_image.png"), this);
    picture->setObjectName(QStringLiteral("login_picture"));
    picture_ = picture;
    split->addWidget(picture_, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    split->addWidget(scroll, 1);
    auto *form = new QWidget(scroll);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(8);
    column->addStretch(1);

    // LoginHeader
    auto *logo = new QLabel(form);
    logo->setObjectName(QStringLiteral("login_logo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png")).scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    greeting_ = new QLabel(form);
    greeting_->setObjectName(QStringLiteral("login_greeting"));
    greeting_->setAlignment(Qt::AlignCenter);
    QFont bold = greeting_->font();
    bold.setBold(true);
    bold = ThemeManager::scaled(bold, 1.5);
    greeting_->setFont(bold);
    column->addWidget(greeting_);

    emailLabel_ = new QLabel(form);
    column->addWidget(emailLabel_);
    AppTextFormField::Options emailOptions;
    emailOptions.inputAction = FormFocusAction::next;
    emailOptions.placeholder = QStringLiteral("name@example.com");
    emailOptions.validator = [](const QString &text) { return validateEmail(text); };
    emailOptions.onChanged = [this](const QString &text) { onEmailChanged(text); };
    email_ = new AppTextFormField(emailOptions, form);
    email_->setObjectName(QStringLiteral("login_email"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(email_);
    emailError_ = errorLabel(QStringLiteral("login_email_error"), form);
    column->addWidget(emailError_);
    typoHint_ = linkButton(QStringLiteral("login_email_typo_hint"), form);
    typoHint_->setStyleSheet(QStringLiteral("text-decoration: underline; text-align: left;"));
    typoHint_->hide();
    connect(typoHint_, &QPushButton::clicked, this, [this] { applySuggestion(); });
    column->addWidget(typoHint_, 0, Qt::AlignLeading);

    passwordLabel_ = new QLabel(form);
    column->addWidget(passwordLabel_);
    auto *passwordRow = new QHBoxLayout;
    AppTextFormField::Options passwordOptions;
    passwordOptions.inputAction = FormFocusAction::done;
    passwordOptions.placeholder = QStringLiteral("*********");
    passwordOptions.validator = [](const QString &text) { return validateLoginPassword(text); };
    passwordOptions.onChanged = [this](const QString &) {
        passwordTouched_ = true;
        showFieldError(passwordError_, password_, password_->validate());
    };
    passwordOptions.onFieldSubmitted = [this](const QString &) { startDetached(submit(), this); };
    password_ = new AppTextFormField(passwordOptions, form);
    password_->setObjectName(QStringLiteral("login_password"));
    password_->setEchoMode(QLineEdit::Password);
    passwordRow->addWidget(password_, 1);
    passwordToggle_ = new QToolButton(form);
    passwordToggle_->setObjectName(QStringLiteral("login_password_toggle"));
    passwordToggle_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("lock"), ColorsManager::brandBlue(), 20, 20)));
    passwordToggle_->setIconSize(QSize(20, 20));
    passwordToggle_->setAutoRaise(true);
    passwordToggle_->setCursor(Qt::PointingHandCursor);
    passwordToggle_->setFixedSize(40, 40);
    connect(passwordToggle_, &QToolButton::clicked, this, [this] {
        obscured_ = !obscured_;
        password_->setEchoMode(obscured_ ? QLineEdit::Password : QLineEdit::Normal);
    });
    passwordRow->addWidget(passwordToggle_);
    column->addLayout(passwordRow);
    passwordError_ = errorLabel(QStringLiteral("login_password_error"), form);
    column->addWidget(passwordError_);

    forgot_ = linkButton(QStringLiteral("login_forgot_password"), form);
    connect(forgot_, &QPushButton::clicked, this, [] {
        AppNavigator::push(QStringLiteral("ForgetPasswordScreen"), ScreenFactories::forgetPasswordScreen()());
    });
    column->addWidget(forgot_, 0, Qt::AlignLeading);

    CustomButton::Args loginArgs;
    loginArgs.onTap = [this] { startDetached(submit(), this); };
    loginArgs.fullWidth = true;
    login_ = new CustomButton(loginArgs, form);
    login_->setObjectName(QStringLiteral("login_submit"));
    column->addWidget(login_);

    student_ = linkButton(QStringLiteral("login_register_student"), form);
    connect(student_, &QPushButton::clicked, this, [] {
        AppNavigator::push(QStringLiteral("StudentRegisterScreen"), ScreenFactories::studentRegisterScreen()());
    });
    column->addWidget(student_, 0, Qt::AlignHCenter);
    footer_ = new QLabel(form);
    footer_->setObjectName(QStringLiteral("login_footer"));
    footer_->setAlignment(Qt::AlignCenter);
    footer_->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::brandBlue().name()));
    column->addWidget(footer_);
    column->addStretch(1);
    scroll->setWidget(form);

    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>())
        connect(&Registry::instance().get<AuthController>(), &AuthController::changed, this,
                [this] { refreshFromController(); });
    connect(&activeLanguageObs(), &ObservableBase::changed, this, [this] { retranslate(); });
    retranslate();
    refreshFromController();
}

void LoginScreen::retranslate()
{
    greeting_->setText(tx(QStringLiteral("أهلاً بك بـ ") + QChar(0x200E) + QStringLiteral("Kavelo"), u"Welcome to Kavelo",
                          u"Kavelo'a Hoş Geldiniz"));
    emailLabel_->setText(tx(u"الايميل", u"Email", u"E-posta"));
    passwordLabel_->setText(tx(u"كلمة المرور", u"Password", u"Şifre"));
    forgot_->setText(tx(u"هل نسيت كلمة المرور؟", u"Forgot your password?", u"Şifrenizi mi unuttunuz?"));
    login_->setText(tx(u"تسجيل الدخول", u"Login", u"Giriş yap"));
    student_->setText(tx(u"تسجيل كطالب", u"Register as a student", u"Öğrenci olarak kaydol"));
    footer_->setText(tx(u"هل تحتاج إلى المساعدة؟", u"Need help?", u"Yardıma mı ihtiyacınız var?"));
    if (suggestion_) {
        const QString s = *suggestion_;
        typoHint_->setText(QStringLiteral("ⓘ ") + tx(QStringLiteral("هل تقصد ") + s + QStringLiteral("؟"),
                                                    QStringLiteral("Did you mean ") + s + QStringLiteral("?"),
                                                    s + QStringLiteral(" demek mi istediniz?")));
    }
    if (emailTouched_)
        showFieldError(emailError_, email_, email_->validate());
    if (passwordTouched_)
        showFieldError(passwordError_, password_, password_->validate());
}

void LoginScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    picture_->setVisible(width() >= 1200);
}

void LoginScreen::refreshFromController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
        return;
    login_->setLoading(Registry::instance().get<AuthController>().isLoading);
}

void LoginScreen::showFieldError(QLabel *label, AppTextFormField *field, const std::optional<QString> &error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
    field->setProperty("invalid", error.has_value());
}

void LoginScreen::onEmailChanged(const QString &text)
{
    emailTouched_ = true;
    showFieldError(emailError_, email_, email_->validate());
    const std::optional<QString> answer = suggestEmailDomainFix(text);
    if (answer == suggestion_)
        return;
    suggestion_ = answer;
    typoHint_->setVisible(suggestion_.has_value());
    retranslate();
}

void LoginScreen::applySuggestion()
{
    if (!suggestion_)
        return;
    const QString text = *suggestion_;
    email_->setText(text);
    email_->setCursorPosition(text.size());
    suggestion_.reset();
    typoHint_->hide();
}

bool LoginScreen::validateForm()
{
    emailTouched_ = passwordTouched_ = true;
    const std::optional<QString> e = email_->validate();
    const std::optional<QString> p = password_->validate();
    showFieldError(emailError_, email_, e);
    showFieldError(passwordError_, password_, p);
    return !e && !p;
}

QCoro::Task<void> LoginScreen::submit()
{
    if (!validateForm())
        co_return;
    const QString password = password_->text().trimmed();
    const QString email = email_->text().trimmed();
    AuthController &auth = Registry::instance().get<AuthController>();
    QPointer<LoginScreen> self(this);
    const bool ok = co_await auth.login(email, password);
    if (!ok && auth.alreadyLoggedInFailure) {
        const Failure failure = *auth.alreadyLoggedInFailure;
        auth.clearAllMessages();
        if (self)
            AppNavigator::push(QStringLiteral("SessionReleaseScreen"),
                               ScreenFactories::sessionReleaseScreen()(email, password, failure));
        co_return;
    }
    QWidget *context = self ? static_cast<QWidget *>(self.data()) : nullptr;
    showFlushBarMessage(context, ok ? auth.successMessage : auth.errorMessage, !ok);
    auth.clearAllMessages();
    if (ok)
        AppNavigator::clearAndShow(QStringLiteral("LanguageScreen"), new LanguageScreen());
}
