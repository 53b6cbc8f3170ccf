/*
 * Checks number, phone and tax ID fields and says why a text cannot stand, without blocking the
 * typing. The validator only normalises; after each change the handlers set up by attach judge a
 * user's text through refusalIn and pass the reason to setShownRefusal, which stores it, shows a
 * tooltip and signals labels. Dynamic properties on the line edit carry the state between these
 * steps. At saving, refuseSave stops at the first refused field, or turns decimal commas into
 * points and lets the save go on. attach has to come first: without its validator a field has no
 * rule.
 */
#include "core/forms/input_rule.h"

#include "core/localization/app_language.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolTip>

#include <cmath>

namespace {

const char *const kRefusalProperty = "inputRefusal";
const char *const kEditedProperty = "inputRuleEdited";

// Null when the field has no validator or one of another type; callers take that as a field
// without a rule.
InputRuleValidator *validatorOf(const QLineEdit *field)
{
    return qobject_cast<InputRuleValidator *>(const_cast<QValidator *>(field->validator()));
}

// Only ASCII digits count, so a text has to be normalised before the checks below see it.
bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

QString negativeRefused() { return InputRule::negativeNotAllowed(); }

QString tooLong()
{
    return tx(u"الرقم طويل جداً", u"The number is too long", u"Sayı çok uzun");
}

// Reads from the left and returns the first reason found, so "-x" in an amount is refused for its
// sign. Point and comma share one flag: "1,5" passes, while "1.000,5" is refused at its second
// mark. An empty text passes.
std::optional<QString> numberRefusal(InputKind kind, const QString &text)
{
    int digits = 0;
    bool point = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            ++digits;
        } else if (c == QLatin1Char('-')) {
            if (kind != InputKind::signedAmount)
                return negativeRefused();
            if (i != 0)
                return tx(u"إشارة السالب تأتي في أول الرقم فقط", u"A minus sign goes only in front of the number",
                          u"Eksi işareti yalnızca sayının başına gelir");
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && kind != InputKind::count) {
            if (point)
                return tx(u"الرقم يحمل فاصلة عشرية واحدة فقط", u"A number has only one decimal point",
                          u"Bir sayıda yalnızca bir ondalık nokta olur");
            point = true;
        } else if (kind == InputKind::count) {
            return tx(u"يُقبل هنا رقم صحيح فقط", u"Only a whole number can be entered here",
                      u"Buraya yalnızca tam sayı girilebilir");
        } else {
            return tx(u"يُقبل هنا رقم فقط", u"Only a number can be entered here", u"Buraya yalnızca sayı girilebilir");
        }
    }
    if (digits > InputRule::maxNumberDigits)
        return tooLong();
    // "1,000" may be a thousand or one: the user says which.
    static const QRegularExpression thousands(QStringLiteral("^-?[0-9]+,[0-9]{3}$"));
    // Exactly three digits after a comma are ambiguous, with or without a sign: "12,500" is
    // refused, while "12,50" and "12.500" pass.
    if (kind != InputKind::count && thousands.match(text).hasMatch())
        return tx(u"اكتب الرقم بدون فاصل الآلاف، وللكسور استعمل النقطة أو الفاصلة (12,5)",
                  u"Write the number without a thousands separator; for decimals use a point or a comma (12,5)",
                  u"Sayıyı binlik ayırıcı olmadan yazın; ondalık için nokta veya virgül kullanın (12,5)");
    return std::nullopt;
}

std::optional<QString> phoneRefusal(const QString &text)
{
    int digits = 0;
    for (QChar c : text) {
        if (isDigit(c))
            ++digits;
        else if (c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char(' '))
            return tx(u"رقم الهاتف يقبل الأرقام و+ والمسافات والشرطات فقط",
                      u"A phone number holds only digits, +, blanks and dashes",
                      u"Telefon numarası yalnızca rakam, +, boşluk ve tire içerir");
    }
    // Blanks, dashes and plus signs count toward the whole length but not toward the 15 digits.
    if (digits > 15 || text.size() > InputRule::maxPhoneLength)
        return tx(u"رقم الهاتف 15 رقماً على الأكثر", u"A phone number has at most 15 digits",
                  u"Telefon numarası en fazla 15 hanelidir");
    return std::nullopt;
}

std::optional<QString> taxIdRefusal(const QString &text)
{
    for (QChar c : text) {
        const bool latin = (c.unicode() >= u'A' && c.unicode() <= u'Z') || (c.unicode() >= u'a' && c.unicode() <= u'z');
        if (!latin && !isDigit(c) && c != QLatin1Char('-'))
            return tx(u"الرقم الضريبي يقبل الحروف اللاتينية والأرقام والشرطات فقط",
                      u"A tax ID holds only Latin letters, digits and dashes",
                      u"Vergi numarası yalnızca Latin harfleri, rakam ve tire içerir");
    }
    if (text.size() > InputRule::maxTaxIdLength)
        return tx(u"الرقم الضريبي 20 خانة على الأكثر", u"A tax ID has at most 20 characters",
                  u"Vergi numarası en fazla 20 karakterdir");
    return std::nullopt;
}

} // namespace

QString InputRule::normalised(InputKind kind, const QString &text)
{
    QString t = ArabicDigitsInputFormatter::convert(text);
    const bool numeric = kind == InputKind::count || kind == InputKind::amount || kind == InputKind::signedAmount;
    if (!numeric)
        return t;
    for (QChar &c : t)
        if (c.unicode() == 0x2212) // the typographic minus
            c = QLatin1Char('-');
    return t;
}

std::optional<QString> InputRule::refusal(InputKind kind, const QString &text)
{
    const QString t = normalised(kind, text);
    switch (kind) {
    case InputKind::phone:
        return phoneRefusal(t);
    case InputKind::taxId:
        return taxIdRefusal(t);
    default:
        return numberRefusal(kind, t);
    }
}

std::optional<QString> InputRule::refusalIn(const InputRuleValidator *validator, const QString &text)
{
    if (!validator)
        return std::nullopt;
    // The general rule goes first: what it lets through has at most one decimal mark, so the
    // search below finds the only one.
    if (std::optional<QString> reason = refusal(validator->kind(), text))
        return reason;
    if (validator->decimals() < 0)
        return std::nullopt;
    const QString t = normalised(validator->kind(), text);
    int mark = t.indexOf(QLatin1Char('.'));
    if (mark < 0)
        mark = t.indexOf(QLatin1Char(','));
    // With a limit of 2, "1.234" has its mark at 1 and 5 - 1 - 1 = 3 decimals, so it is refused;
    // "1.23" has 2 and passes, and "3." has none.
    if (mark >= 0 && t.size() - mark - 1 > validator->decimals())
        return tooManyDecimals(validator->decimals());
    return std::nullopt;
}

void InputRule::limitDecimals(QLineEdit *field, int decimals)
{
    if (InputRuleValidator *validator = validatorOf(field))
        validator->setDecimals(decimals);
}

QString InputRule::tooManyDecimals(int decimals)
{
    return tx(u"يقبل هذا الحقل %1 منزلة عشرية على الأكثر", u"This field takes at most %1 decimals",
              u"Bu alan en fazla %1 ondalık basamak alır")
        .arg(decimals);
}

InputRuleValidator::InputRuleValidator(InputKind kind, QObject *parent) : QValidator(parent), kind_(kind) {}

QValidator::State InputRuleValidator::validate(QString &input, int &) const
{
    // Every text is acceptable as it stands, so that Enter still moves on from "" or "3."; whether
    // it can be saved is the form's check when it saves.
    const QString kept = InputRule::normalised(kind_, input);
    if (kept != input)
        input = kept;
    return Acceptable;
}

namespace {

// The user's own text stands in the field (else the program wrote the value last).
const char *const kUserTextProperty = "inputRuleUserText";

} // namespace

void InputRule::readDecimalComma(QLineEdit *field)
{
    const InputRuleValidator *validator = validatorOf(field);
    // Only a text that the user left in the field and the rule accepts is changed, so "1,000"
    // stays for the user to settle. Phone and tax ID texts with a comma are refused and so never
    // get past this.
    if (!validator || validator->kind() == InputKind::count || field->isReadOnly() ||
        !field->property(kUserTextProperty).toBool() || !field->text().contains(QLatin1Char(',')) ||
        refusalIn(validator, field->text()))
        return;
    QString read = field->text();
    read.replace(QLatin1Char(','), QLatin1Char('.'));
    // Replacing the selection keeps the undo history, which setText would clear; "12,5" becomes
    // "12.5".
    field->selectAll();
    field->insert(read);
}

namespace {

// The one place that changes the stored reason, where an empty string means none. Repeating the
// same reason does nothing, so the tooltip and the signal follow changes only.
void setShownRefusal(QLineEdit *field, InputRuleValidator *validator, const QString &reason)
{
    if (field->property(kRefusalProperty).toString() == reason)
        return;
    field->setProperty(kRefusalProperty, reason);
    if (reason.isEmpty())
        QToolTip::hideText();
    else if (field->hasFocus())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
    emit validator->refusalShown(reason);
}

} // namespace

InputRuleValidator *InputRule::attach(QLineEdit *field, InputKind kind)
{
    // Attaching the same kind twice returns the validator in place and adds no second set of
    // connections.
    if (auto *existing = qobject_cast<InputRuleValidator *>(const_cast<QValidator *>(field->validator())))
        if (existing->kind() == kind)
            return existing;
    auto *validator = new InputRuleValidator(kind, field);
    field->setValidator(validator);
    // The user's text is looked at after each edit: the reason stands while the text cannot, and goes
    // when it can again or the program writes a value. (A user's edit is told before the change of
    // text it makes.) A read-only field says nothing.
    QObject::connect(field, &QLineEdit::textEdited, field, [field] { field->setProperty(kEditedProperty, true); });
    QObject::connect(field, &QLineEdit::textChanged, field, [field, validator] {
        // After a change of kind the handler of the earlier validator is still connected; this
        // makes it stand aside for the new one.
        if (field->validator() != validator)
            return;
        const bool edited = field->property(kEditedProperty).toBool();
        // The mark serves one change: typing sets it just before textChanged, so a later setText
        // finds it false, clears the reason and marks the value as the program's.
        field->setProperty(kEditedProperty, false);
        field->setProperty(kUserTextProperty, edited);
        const std::optional<QString> reason =
            edited && !field->isReadOnly() ? InputRule::refusalIn(validator, field->text()) : std::nullopt;
        setShownRefusal(field, validator, reason.value_or(QString()));
    });
    return validator;
}

QString InputRule::shownRefusal(const QLineEdit *field)
{
    // Asked again each time, so that it reads in the language active now.
    const InputRuleValidator *validator = validatorOf(field);
    if (!validator || field->isReadOnly() || field->property(kRefusalProperty).toString().isEmpty())
        return {};
    if (const std::optional<QString> reason = refusalIn(validator, field->text()))
        return *reason;
    // Some texts are refused only at saving, such as a lone "-" in a signed amount; their reason
    // comes from there.
    return saveRefusal(field).value_or(QString());
}

void InputRule::showRefusalsIn(QLineEdit *field, QLabel *message)
{
    InputRuleValidator *validator = validatorOf(field);
    if (!validator || !message)
        return;
    QObject::connect(validator, &InputRuleValidator::refusalShown, message, [message](const QString &reason) {
        message->setText(reason);
        message->setVisible(!reason.isEmpty());
    });
}

std::optional<QString> InputRule::saveRefusal(const QLineEdit *field)
{
    const InputRuleValidator *validator = validatorOf(field);
    // Only what the user typed can hold up a save: values written by the program, and read-only or
    // disabled fields, pass unchecked.
    if (!validator || field->isReadOnly() || !field->isEnabled() || !field->property(kUserTextProperty).toBool())
        return std::nullopt;
    if (const std::optional<QString> reason = refusalIn(validator, field->text()))
        return reason;
    const QString text = field->text().trimmed();
    const bool numeric = validator->kind() != InputKind::phone && validator->kind() != InputKind::taxId;
    if (numeric && !text.isEmpty()) {
        bool ok = false;
        QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return notANumber();
    }
    return std::nullopt;
}

QLineEdit *InputRule::firstRefusedIn(const QWidget *form)
{
    if (!form)
        return nullptr;
    QLineEdit *first = nullptr;
    QPoint firstAt;
    const bool rightToLeft = form->layoutDirection() == Qt::RightToLeft;
    for (QLineEdit *field : form->findChildren<QLineEdit *>()) {
        if (!field->isVisibleTo(form) || !saveRefusal(field))
            continue;
        const QPoint at = field->mapTo(form, QPoint(0, 0));
        // Mirrored by negating the right edge: in a right-to-left form a field at 200, 80 wide,
        // gets -280 and one at 10, 80 wide, gets -90, so the right one comes first. This decides
        // only between fields whose tops are equal.
        const int x = rightToLeft ? -(at.x() + field->width()) : at.x();
        const int firstX = first ? (rightToLeft ? -(firstAt.x() + first->width()) : firstAt.x()) : 0;
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && x < firstX)) {
            first = field;
            firstAt = at;
        }
    }
    return first;
}

bool InputRule::farFromUsual(double value, double usual)
{
    // Written as !(x > 0) so that NaN is caught along with zero and negatives.
    if (!(usual > 0) || !(value > 0) || !std::isfinite(value))
        return false;
    // Both ends are included: against a usual 5, the values 50 and 0.5 are far and 49 is not.
    return value >= usual * 10 || value * 10 <= usual;
}

// The texts are taken by value: the coroutine keeps its own copies while it waits, when references
// to the caller's strings could already dangle.
QCoro::Task<bool> InputRule::confirmFarFromUsual(QWidget *context, QString entered, QString usual)
{
    ConfirmDialogArgs args;
    args.message = tx(u"أدخلت %1، وهو بعيد عن المعتاد %2 بعشرة أضعاف أو أكثر. هل تسجله كما أدخلته؟",
                      u"You entered %1, ten times or more away from the usual %2. Record it as entered?",
                      u"%1 girdiniz; bu, olağan %2 değerinden on kat ya da daha fazla uzak. Girildiği gibi kaydedilsin mi?")
                       .arg(entered, usual);
    args.confirmText = tx(u"سجّله كما أدخلته", u"Record as entered", u"Girildiği gibi kaydet");
    args.cancelText = tx(u"تصحيح", u"Correct it", u"Düzelt");
    co_return co_await AppConfirmDialog::show(context, ConfirmKind::warning,
                                              tx(u"تحقق من القيمة", u"Check the value", u"Değeri kontrol edin"), args);
}

QWidget *InputRule::formAround(QWidget *widget)
{
    if (!widget)
        return nullptr;
    // A modal layer's card is taken before the window, so a check that starts there looks at the
    // card's own fields only.
    if (ModalLayer *layer = ModalLayer::of(widget); layer && layer->card())
        return layer->card();
    return widget->window();
}

// True means the save has to stop. Before false is returned, decimal commas in the user's texts
// are turned into points, so the caller has to read the values after this call, not before.
bool InputRule::refuseSave(QWidget *form)
{
    if (!form)
        return false;
    QLineEdit *field = firstRefusedIn(form);
    if (!field) {
        for (QLineEdit *decimal : form->findChildren<QLineEdit *>())
            readDecimalComma(decimal);
        return false;
    }
    const QString reason = saveRefusal(field).value_or(notANumber());
    if (InputRuleValidator *validator = validatorOf(field))
        setShownRefusal(field, validator, reason);
    field->setFocus(Qt::OtherFocusReason);
    // Save is often pressed at the foot of a long form: the field it names comes into view.
    for (QWidget *up = field->parentWidget(); up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up))
            scroll->ensureWidgetVisible(field);
    AppSnackBar::danger(reason, std::nullopt, form->window());
    return true;
}

std::optional<QString> InputRule::messageOf(const QLineEdit *field, const std::optional<QString> &checked)
{
    // A read-only field shows neither its own reason nor the one the form's check found.
    if (field->isReadOnly())
        return std::nullopt;
    // A text the field cannot take is said first: the form's own check reads a value it has not got.
    const QString standing = shownRefusal(field);
    if (!standing.isEmpty())
        return standing;
    return checked;
}

QString InputRule::negativeNotAllowed()
{
    return tx(u"لا يُسمح بالقيم السالبة هنا", u"A negative value is not allowed here", u"Buraya negatif değer girilemez");
}

QString InputRule::notANumber()
{
    return tx(u"أدخل رقماً صالحاً", u"Enter a valid number", u"Geçerli bir sayı girin");
}
