/*
 * Registers a student with a pharmacy in two steps: the join code is checked first, and the rest
 * of the form appears once the controller reports a pharmacy. The controller holds the state, such
 * as the resolved name, the error, the card image and the busy flags, and its changed signal runs
 * render(). The typed details stay in the fields until _submit() validates and sends them. After a
 * successful request the screen shows the controller's message and then leaves. Fixed texts are
 * set apart from that, in retranslate(), so a language change can set them again.
 */
#include "views/students/screens/student_register_screen.h"

#include "bindings/registry.h"
#include "controllers/students/student_registration_controller.h"
#include "core/helper/image_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/labeled_text_field.h"
#include "views/students/widgets/student_app_bar.h"
#include "views/students/widgets/student_dialogs.h"
#include "views/students/widgets/student_texts.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A function and not a constant, so the message is in the language in use when a field is
// validated.
QString requiredText() { return tx(u"هذا الحقل مطلوب", u"This field is required", u"Bu alan zorunludur"); }

// The label is left blank here and filled by retranslate(). Optional fields pass an empty
// validator, and _submit() does not validate them.
LabeledTextField *field(QWidget *parent, const char *name, MyTextField::Validator validator,
                        std::optional<TextKeyboard> keyboard = std::nullopt, bool password = false)
{
    LabeledTextField::Args args;
    args.validator = std::move(validator);
    args.keyboardType = keyboard;
    args.isPassword = password;
    args.obscureText = password;
    auto *f = new LabeledTextField(args, parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

} // namespace

// Returns a reference to a function-local static, so the picker can be replaced by assigning
// through it. An empty result makes _pickCard() leave the current card as it is.
std::function<QCoro::Task<std::optional<QString>>()> &StudentRegisterScreen::pickImage()
{
    static std::function<QCoro::Task<std::optional<QString>>()> f = []() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> path = co_await PickerHelper::pickImage(ImageSource::gallery);
        co_return path;
    };
    return f;
}

std::optional<QString> StudentRegisterScreen::validateEmail(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return requiredText();
    if (!t.contains(QLatin1Char('@')) || !t.contains(QLatin1Char('.')))
        return tx(u"أدخل بريداً إلكترونياً صحيحاً", u"Enter a valid email address", u"Geçerli bir e-posta adresi girin");
    return std::nullopt;
}

// Nothing is trimmed, so spaces count towards the length: "abc12" fails with 5 and "abc123" passes
// with 6.
std::optional<QString> StudentRegisterScreen::validatePassword(const QString &text)
{
    if (text.size() < 6)
        return tx(u"كلمة المرور يجب أن تكون 6 أحرف على الأقل", u"Password must be at least 6 characters",
                  u"Şifre en az 6 karakter olmalıdır");
    return std::nullopt;
}

// Creates every part of the form once, including those not shown at first. Afterwards render()
// only switches visibility and content, so no widget is built again when the state changes.
StudentRegisterScreen::StudentRegisterScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentRegisterScreen"));
    // The registered controller, started empty: a reopened screen shows an unresolved form.
    if (Registry::hasInstance() && Registry::instance().isRegistered<StudentRegistrationController>())
        controller_ = &Registry::instance().put<StudentRegistrationController>();
    if (controller_) {
        // The reset comes before the connection. In the other order, a change signalled by reset()
        // would run render() while the widget pointers are still null.
        controller_->reset();
        connect(controller_, &StudentRegistrationController::changed, this, [this] { render(); });
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new StudentAppBar(StudentAppBar::Args{true, {}, {}}, this);
    title_ = bar->titleLabel();
    outer->addWidget(bar);
    QVBoxLayout *column = studentScrollingColumn(this, outer, 560);
    // The parent for the form's widgets is the scrolling body that owns this column, not the
    // screen itself.
    QWidget *content = column->parentWidget();

    intro_ = new QLabel(content);
    intro_->setObjectName(QStringLiteral("student_register_intro"));
    intro_->setWordWrap(true);
    column->addWidget(intro_);

    // The join-code row.
    codeLabel_ = new QLabel(content);
    column->addWidget(codeLabel_);
    auto *codeRow = new QHBoxLayout;
    code_ = new QLineEdit(content);
    code_->setObjectName(QStringLiteral("student_join_code"));
    code_->setInputMethodHints(Qt::ImhPreferUppercase);
    codeRow->addWidget(code_, 1);
    // textChanged also fires when code sets the text, so the controller hears of every new code
    // and not only of typed ones.
    connect(code_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (controller_)
            controller_->onJoinCodeChanged(text);
    });
    CustomButton::Args verifyArgs;
    // The code is read when the button is pressed, so the check uses the field's current text and
    // not the one from when the button was made.
    verifyArgs.onTap = [this] {
        if (controller_)
            startDetached(controller_->checkJoinCode(code_->text()), this);
    };
    verify_ = new CustomButton(verifyArgs, content);
    verify_->setObjectName(QStringLiteral("student_verify"));
    codeRow->addWidget(verify_);
    column->addLayout(codeRow);

    banner_ = new QFrame(content);
    banner_->setObjectName(QStringLiteral("student_resolved_banner"));
    banner_->setStyleSheet(QStringLiteral("#student_resolved_banner { background: rgba(46,125,50,0.12); border-radius: 10px; }"));
    auto *bannerRow = new QHBoxLayout(banner_);
    bannerRow->addWidget(ImageHelper::appSvgLabel(QStringLiteral("ntf_check_circle"), QColor::fromRgba(0xFF2E7D32), 24, banner_));
    auto *bannerText = new QVBoxLayout;
    bannerLabel_ = new QLabel(banner_);
    bannerName_ = new QLabel(banner_);
    bannerName_->setObjectName(QStringLiteral("student_resolved_name"));
    QFont bold = bannerName_->font();
    bold.setBold(true);
    bannerName_->setFont(bold);
    bannerText->addWidget(bannerLabel_);
    bannerText->addWidget(bannerName_);
    bannerRow->addLayout(bannerText, 1);
    column->addWidget(banner_);

    codeError_ = new QLabel(content);
    codeError_->setObjectName(QStringLiteral("student_code_error"));
    codeError_->setWordWrap(true);
    codeError_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    column->addWidget(codeError_);

    // The rest of the form, shown once a pharmacy resolved; its texts stay while it is hidden.
    form_ = new QWidget(content);
    form_->setObjectName(QStringLiteral("student_form"));
    auto *formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(10);
    // Spaces alone do not count as a name.
    name_ = field(form_, "student_name", [](const QString &t) -> std::optional<QString> {
        if (t.trimmed().isEmpty())
            return requiredText();
        return std::nullopt;
    });
    email_ = field(form_, "student_email", [](const QString &t) { return validateEmail(t); }, TextKeyboard::email);
    password_ = field(form_, "student_password", [](const QString &t) { return validatePassword(t); }, std::nullopt, true);
    university_ = field(form_, "student_university", {});
    number_ = field(form_, "student_number", {});
    phone_ = field(form_, "student_phone", {}, TextKeyboard::phone);
    for (LabeledTextField *f : {name_, email_, password_, university_, number_, phone_})
        formColumn->addWidget(f);

    cardLabel_ = new QLabel(form_);
    formColumn->addWidget(cardLabel_);
    // Created without a parent because it is handed to the AppTappable below, which makes the
    // whole dashed area clickable.
    auto *pickerBody = new QFrame;
    pickerBody->setObjectName(QStringLiteral("student_card_picker_body"));
    pickerBody->setMinimumHeight(120);
    pickerBody->setStyleSheet(QStringLiteral("#student_card_picker_body { border: 1px dashed #90A4AE; border-radius: 12px; }"));
    auto *pickerColumn = new QVBoxLayout(pickerBody);
    pickerColumn->addWidget(ImageHelper::appSvgLabel(QStringLiteral("id-badge"), ColorsManager::brandBlue(), 32, pickerBody),
                            0, Qt::AlignCenter);
    cardHint_ = new QLabel(pickerBody);
    cardHint_->setAlignment(Qt::AlignCenter);
    cardHint_->setWordWrap(true);
    pickerColumn->addWidget(cardHint_);
    auto *picker = new AppTappable(pickerBody, [this] { startDetached(_pickCard(), this); }, {}, form_);
    picker->setObjectName(QStringLiteral("student_card_picker"));
    cardPicker_ = picker;
    formColumn->addWidget(picker);
    // The preview shares the picker's place in the form: render() shows exactly one of the two,
    // depending on whether the controller has a card image.
    cardPreview_ = new QWidget(form_);
    cardPreview_->setObjectName(QStringLiteral("student_card_preview"));
    auto *previewRow = new QHBoxLayout(cardPreview_);
    previewRow->setContentsMargins(0, 0, 0, 0);
    cardImage_ = new QLabel(cardPreview_);
    cardImage_->setObjectName(QStringLiteral("student_card_image"));
    previewRow->addWidget(cardImage_, 0, Qt::AlignTop);
    auto *clear = new QPushButton(QStringLiteral("✕"), cardPreview_);
    clear->setObjectName(QStringLiteral("student_card_clear"));
    clear->setFixedSize(28, 28);
    clear->setStyleSheet(QStringLiteral("border-radius: 14px; background: rgba(0,0,0,0.55); color: white;"));
    // Only the controller's state is changed here; the picture and the picker are switched in
    // render().
    connect(clear, &QPushButton::clicked, this, [this] {
        if (controller_)
            controller_->clearCardImage();
    });
    previewRow->addWidget(clear, 0, Qt::AlignTop);
    previewRow->addStretch(1);
    formColumn->addWidget(cardPreview_);

    CustomButton::Args sendArgs;
    sendArgs.onTap = [this] { startDetached(_submit(), this); };
    sendArgs.fullWidth = true;
    send_ = new CustomButton(sendArgs, form_);
    send_->setObjectName(QStringLiteral("student_send"));
    formColumn->addWidget(send_);
    footnote_ = new QLabel(form_);
    footnote_->setObjectName(QStringLiteral("student_footnote"));
    footnote_->setWordWrap(true);
    formColumn->addWidget(footnote_);
    column->addWidget(form_);
    column->addStretch(1);

    // Both need every widget above. Without this first render(), the banner, the error line and
    // the form would all be visible before any code was checked.
    retranslate();
    render();
}

// Unlike the fixed texts, what render() writes comes from the controller, so a language change
// needs only retranslate().
void StudentRegisterScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void StudentRegisterScreen::retranslate()
{
    // The bar is not kept as a member, so it is looked up by its type among the screen's children.
    if (auto *bar = findChild<StudentAppBar *>())
        bar->setTitle(tx(u"تسجيل طالب", u"Student registration", u"Öğrenci kaydı"));
    intro_->setText(tx(u"أدخل كود انضمام الصيدلية، ثم أكمل بياناتك وأرفق صورة بطاقتك الجامعية. يراجع مدير الصيدلية كل طلب.",
                       u"Enter the pharmacy's join code, then fill in your details and attach a photo of your student card. "
                       u"The pharmacy manager reviews every request.",
                       u"Eczanenin katılım kodunu girin, ardından bilgilerinizi doldurup öğrenci kartınızın fotoğrafını "
                       u"ekleyin. Her talebi eczane yöneticisi inceler."));
    codeLabel_->setText(tx(u"كود انضمام الصيدلية", u"Pharmacy join code", u"Eczane katılım kodu"));
    code_->setPlaceholderText(tx(u"مثال: XY7K2M", u"e.g. XY7K2M", u"örn. XY7K2M"));
    verify_->setText(tx(u"تحقّق", u"Verify", u"Doğrula"));
    bannerLabel_->setText(StudentTexts::joining());
    // Pairs each field with its label text, since field() creates the fields without one. A new
    // field needs an entry here, or its label stays blank.
    const struct {
        LabeledTextField *field;
        QString label;
    } labels[] = {
        {name_, tx(u"الاسم", u"Name", u"Ad")},
        {email_, tx(u"الايميل", u"Email", u"E-posta")},
        {password_, tx(u"كلمة المرور", u"Password", u"Şifre")},
        {university_, tx(u"الجامعة (اختياري)", u"University (optional)", u"Üniversite (isteğe bağlı)")},
        {number_, tx(u"الرقم الجامعي (اختياري)", u"Student number (optional)", u"Öğrenci numarası (isteğe bağlı)")},
        {phone_, tx(u"رقم الهاتف (اختياري)", u"Phone number (optional)", u"Telefon numarası (isteğe bağlı)")},
    };
    for (const auto &l : labels)
        l.field->labelWidget()->setText(l.label);
    cardLabel_->setText(tx(u"صورة البطاقة الجامعية", u"Student card photo", u"Öğrenci kartı fotoğrafı"));
    cardHint_->setText(tx(u"اضغط لاختيار صورة بطاقتك الجامعية", u"Click to choose a photo of your student card",
                          u"Öğrenci kartınızın fotoğrafını seçmek için tıklayın"));
    send_->setText(tx(u"إرسال الطلب", u"Send request", u"Talebi gönder"));
    footnote_->setText(tx(u"بعد موافقة المدير على طلبك ستتمكن من تصفّح دليل الأصناف فقط، ولن ترى أي من بيانات الصيدلية.",
                          u"After the manager approves your request you will be able to browse the product catalog. You will "
                          u"not see any of the pharmacy's data.",
                          u"Yönetici talebinizi onayladıktan sonra ürün kataloğuna göz atabileceksiniz. Eczanenin hiçbir "
                          u"verisini göremezsiniz."));
}

// Copies the controller's state into the widgets and keeps hardly any of its own, so it can run at
// any time and as often as needed. Without a controller nothing is resolved or busy, and the form
// stays hidden.
void StudentRegisterScreen::render()
{
    StudentRegistrationController *c = controller_;
    const bool resolved = c && c->isResolved();
    verify_->setLoading(c && c->isCheckingCode);
    banner_->setVisible(resolved);
    // The dereference relies on isResolved() being true only while a name is set.
    bannerName_->setText(resolved ? *c->resolvedPharmacyName : QString());
    // An error appears under the code only as long as no pharmacy is resolved. A request that
    // fails after that is reported by the snack bar in _submit().
    const bool showError = c && c->errorMessage && !resolved;
    codeError_->setVisible(showError);
    codeError_->setText(showError ? *c->errorMessage : QString());
    form_->setVisible(resolved);
    send_->setLoading(c && c->isSubmitting);
    const std::optional<QString> card = c ? c->cardImage : std::nullopt;
    cardPicker_->setVisible(!card);
    cardPreview_->setVisible(card.has_value());
    // render() runs on every change of the controller, busy flags included. Comparing the path
    // with the one last shown avoids reading and scaling the same picture each time.
    if (card != shownCard_) {
        shownCard_ = card;
        QPixmap pixmap;
        if (card)
            pixmap.load(*card);
        // Fits the picture into 240 by 160 and keeps its proportions: 1200 by 900 becomes 213 by
        // 160, and 120 by 80 is enlarged to 240 by 160. A file that does not load leaves the
        // pixmap null, and the label is cleared.
        cardImage_->setPixmap(pixmap.isNull() ? QPixmap()
                                              : pixmap.scaled(240, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

QCoro::Task<void> StudentRegisterScreen::_pickCard()
{
    QPointer<StudentRegisterScreen> self(this);
    // The first pair of brackets fetches the stored function and the second calls it.
    const std::optional<QString> file = co_await pickImage()();
    // While the picker is open the user may cancel, and the screen or the controller may go away,
    // so all three are tested before the path is handed on.
    if (!self || !file || !controller_)
        co_return;
    controller_->setCardImage(*file);
}

// Works from the cheapest check to the request: a running submission, the required fields, the
// card photo, then the call to the controller. Each failed step returns and leaves the form as it
// is.
QCoro::Task<void> StudentRegisterScreen::_submit()
{
    // Stops a second press from sending the request again while the first is still under way.
    if (!controller_ || controller_->isSubmitting)
        co_return;
    QPointer<StudentRegisterScreen> self(this);
    bool valid = true;
    // validate() stands to the left of &&, so it runs for all three fields even after one has
    // failed. With the operands swapped, an empty name would leave the email and password
    // unchecked until the next try.
    for (LabeledTextField *f : {name_, email_, password_})
        valid = !f->validate().has_value() && valid;
    if (!valid)
        co_return;
    // The photo is not a text field and has no validator, so its absence is reported by a snack
    // bar.
    if (!controller_->cardImage) {
        AppSnackBar::warning(StudentTexts::alert(),
                             tx(u"صورة البطاقة الجامعية مطلوبة", u"A photo of your student card is required",
                                u"Öğrenci kartı fotoğrafı gereklidir"),
                             this);
        co_return;
    }
    // The arguments follow submit()'s order, which differs from the order of the fields on the
    // form. All of them are strings, so the compiler would not notice two being swapped.
    const std::optional<QString> message =
        co_await controller_->submit(email_->field()->text(), code_->text(), name_->field()->text(),
                                     password_->field()->text(), phone_->field()->text(), number_->field()->text(),
                                     university_->field()->text());
    if (!self)
        co_return;
    // No message means the request failed. The controller is tested again because it may have gone
    // during the wait; without an error text, or with an empty one, the general message is used.
    if (!message) {
        const std::optional<QString> error = controller_ ? controller_->errorMessage : std::nullopt;
        AppSnackBar::danger(StudentTexts::alert(), error && !error->isEmpty() ? *error : StudentTexts::unexpectedError(), this);
        co_return;
    }
    co_await showStudentMessageDialog(this, StudentTexts::requestSent(), *message, tx(u"حسناً", u"OK", u"Tamam"));
    // The screen may have been closed while the dialog was open. Calling pop() then would remove
    // some other page.
    if (!self)
        co_return;
    AppNavigator::pop();
}
