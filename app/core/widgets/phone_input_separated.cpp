/*
 * Joins a country button, a number field and a message line into one phone input. Typing, a newly
 * picked country, a text set by the program and a form check each update a small shared state: the
 * country, whether the number is valid, the form's error and whether the user has acted. They then
 * call refresh, the one place that carries this state over to the child widgets.
 */
#include "core/widgets/phone_input_separated.h"

#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/utils/validators.h"
#include "core/widgets/field_message_line.h"
#include "core/widgets/my_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Built on the first call and kept for the life of the program, so the reference stays valid. Dial
// codes are not unique (US and CA both have 1), so a country is identified by its ISO code.
const QList<PhoneCountry> &PhoneCountry::all()
{
    static const QList<PhoneCountry> list = {
        {"PS", "970", "Palestine"},      {"IL", "972", "Israel"},        {"JO", "962", "Jordan"},
        {"EG", "20", "Egypt"},           {"SA", "966", "Saudi Arabia"},  {"AE", "971", "United Arab Emirates"},
        {"QA", "974", "Qatar"},          {"KW", "965", "Kuwait"},        {"BH", "973", "Bahrain"},
        {"OM", "968", "Oman"},           {"YE", "967", "Yemen"},         {"IQ", "964", "Iraq"},
        {"SY", "963", "Syria"},          {"LB", "961", "Lebanon"},       {"TR", "90", "Turkey"},
        {"LY", "218", "Libya"},          {"TN", "216", "Tunisia"},       {"DZ", "213", "Algeria"},
        {"MA", "212", "Morocco"},        {"SD", "249", "Sudan"},         {"MR", "222", "Mauritania"},
        {"SO", "252", "Somalia"},        {"DJ", "253", "Djibouti"},      {"KM", "269", "Comoros"},
        {"IR", "98", "Iran"},            {"PK", "92", "Pakistan"},       {"IN", "91", "India"},
        {"CY", "357", "Cyprus"},         {"GR", "30", "Greece"},         {"GB", "44", "United Kingdom"},
        {"DE", "49", "Germany"},         {"FR", "33", "France"},         {"IT", "39", "Italy"},
        {"ES", "34", "Spain"},           {"NL", "31", "Netherlands"},    {"BE", "32", "Belgium"},
        {"SE", "46", "Sweden"},          {"NO", "47", "Norway"},         {"DK", "45", "Denmark"},
        {"RU", "7", "Russia"},           {"UA", "380", "Ukraine"},       {"US", "1", "United States"},
        {"CA", "1", "Canada"},           {"BR", "55", "Brazil"},         {"CN", "86", "China"},
        {"JP", "81", "Japan"},           {"KR", "82", "South Korea"},    {"ID", "62", "Indonesia"},
        {"MY", "60", "Malaysia"},        {"AU", "61", "Australia"},      {"ZA", "27", "South Africa"},
    };
    return list;
}

// The comparison is exact: "PS" is found, "ps" is not and gives no value.
std::optional<PhoneCountry> PhoneCountry::byIso(const QString &iso)
{
    for (const PhoneCountry &c : all())
        if (c.isoCode == iso)
            return c;
    return std::nullopt;
}

// Starts with the country PS and dereferences the lookup directly, so that entry must stay in the
// list.
PhoneInputSeparated::PhoneInputSeparated(bool required, QColor countryBackground, QWidget *parent)
    : QWidget(parent), required_(required), background_(countryBackground), country_Value(*PhoneCountry::byIso("PS"))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    country_ = new QPushButton(this);
    country_->setObjectName(QStringLiteral("phone_country"));
    country_->setCursor(Qt::PointingHandCursor);
    country_->setMinimumHeight(48);
    connect(country_, &QPushButton::clicked, this, &PhoneInputSeparated::openPicker);
    MyTextField::Args a;
    a.keyboardType = TextKeyboard::phone;
    a.borderColor = ColorsManager::grayLight400();
    // This path marks the input as touched and works out the form's error; the textChanged handler
    // further down sets only valid_, so text set by the program does not by itself count as the
    // user's action.
    a.onChanged = [this](const QString &t) { _onPhoneChanged(t); };
    field_ = new MyTextField(std::move(a), this);
    field_->setObjectName(QStringLiteral("phone_number"));
    row->addWidget(country_);
    row->addWidget(field_, 1);
    column->addLayout(row);
    error_ = new FieldMessageLine(this);
    error_->setObjectName(QStringLiteral("phone_error"));
    column->addWidget(error_);
    // The line's room is its look's from the start: the first message takes no more.
    error_->wearErrorLook();
    // A refused key's reason stands under the field (and keeps the mark from turning green) while it stands.
    connect(field_, &MyTextField::inputRefused, this, [this] { refresh(); });
    // A number written by the program (or cleared) is judged as it stands, and a refusal that went, goes.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString t = text.trimmed();
        // Three states: no value for an empty number, which shows neither the valid mark nor the
        // invalid message, else true or false.
        valid_ = t.isEmpty() ? std::nullopt : std::optional<bool>(isStructurallyValidPhone(t));
        refresh();
    });
    // Must come after the field, the button and the message line exist, since refresh uses all
    // three.
    refresh();
}

// A wide input gives the button a fixed 180. Below that it gets 35 % of the width, cut to a whole
// pixel and held within limits: 450 gives 157, while 300 would give 105 and is raised to 120.
int PhoneInputSeparated::countryPartWidth(int w)
{
    if (w > 500)
        return 180;
    return std::clamp(int(w * 0.35), 120, 220);
}

// Runs the number through the same path as typing, so picking a country counts as interaction and
// can bring up the form's error before a digit is typed.
void PhoneInputSeparated::setCountry(const PhoneCountry &country)
{
    country_Value = country;
    _onPhoneChanged(field_->text());
}

// Makes two separate judgements: valid_ drives the field's mark and the general message, while
// formError_ holds the form's own wording and is only ever set when the number is required.
void PhoneInputSeparated::_onPhoneChanged(const QString &text)
{
    interacted_ = true;
    const QString t = text.trimmed();
    valid_ = t.isEmpty() ? std::nullopt : std::optional<bool>(isStructurallyValidPhone(t));
    // validation on user interaction
    formError_ = required_ ? validatePhoneNumber(field_->text(), true) : std::nullopt;
    refresh();
}

// The form's check. It sets interacted_ so that an error shows even if the user never touched the
// field, and returns that same error, or no value when there is none. An input that is not
// required returns no value whatever the text.
std::optional<QString> PhoneInputSeparated::validate()
{
    interacted_ = true;
    formError_ = required_ ? validatePhoneNumber(field_->text(), true) : std::nullopt;
    refresh();
    return formError_;
}

QString PhoneInputSeparated::shownError() const
{
    // Asks for visibility relative to this widget, so the message can be read even while the
    // window itself is not on screen.
    return error_->isVisibleTo(this) ? error_->text() : QString();
}

void PhoneInputSeparated::refresh()
{
    // Starts from the field's current arguments and changes only three, so the keyboard type, the
    // border colour and the onChanged callback survive.
    MyTextField::Args a = field_->args();
    a.hintText = tx(u"جوال", u"mobile", u"mobil");
    a.isValid = valid_;
    // An empty valid_ does not equal true, so an empty field gets no mark; in the same way it does
    // not equal false below and gives no message.
    a.showValidationIcon = valid_ == true;
    field_->setArgs(a);
    country_->setText(QStringLiteral("%1   +%2   ▾").arg(country_Value.isoCode, country_Value.dialCode));
    // An invalid colour passed to the constructor stands for white.
    const QColor bg = background_.isValid() ? background_ : ColorsManager::white();
    country_->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:8px;font-size:14px;font-weight:500;}")
                                .arg(bg.name(QColor::HexArgb), ColorsManager::grayLight400().name(QColor::HexArgb)));
    // A refused key is said first: it tells what just happened to what was typed.
    QString message = InputRule::shownRefusal(field_);
    // After a refused key, the form's error comes before the general message, and only once the
    // user has acted or validate has run.
    if (message.isEmpty() && interacted_ && formError_)
        message = *formError_;
    else if (message.isEmpty() && valid_ == false)
        message = tx(u"❌ الرقم غير صالح", u"❌ Invalid number", u"❌ Geçersiz numara");
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

// The button's width is set by hand on each resize and the field stretches over the rest: at 600
// wide the button takes 180, the spacing 8 and the field 412.
void PhoneInputSeparated::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    country_->setFixedWidth(countryPartWidth(width()));
}

// The hint and the general message are looked up in the current language inside refresh, so
// running it again translates them.
void PhoneInputSeparated::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        refresh();
}

// Returns at once and takes the choice later. The input may be destroyed while the picker is open,
// hence the guarded pointer; a picker that yields no country leaves the current one as it is.
void PhoneInputSeparated::openPicker()
{
    QPointer<PhoneInputSeparated> self(this);
    QCoro::connect(PickerHelper::showAdaptiveCountryPicker(window()), this, [self](std::optional<PhoneCountry> c) {
        if (self && c)
            self->setCountry(*c);
    });
}
