#include "core/forms/input_rule.h"

#include "core/localization/app_language.h"
#include "core/utils/arabic_digits_input_formatter.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

namespace {

const char *const kRefusalProperty = "inputRefusal";
const char *const kLengthProperty = "inputRuleLength";
const char *const kEditedProperty = "inputRuleEdited";

InputRuleValidator *validatorOf(const QLineEdit *field)
{
    return qobject_cast<InputRuleValidator *>(const_cast<QValidator *>(field->validator()));
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

QString negativeRefused() { return InputRule::negativeNotAllowed(); }

QString tooLong()
{
    return tx(u"الرقم طويل جداً", u"The number is too long", u"Sayı çok uzun");
}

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
        } else if (c == QLatin1Char('.') && kind != InputKind::count) {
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

std::optional<QString> InputRule::refusal(InputKind kind, const QString &text)
{
    const QString t = ArabicDigitsInputFormatter::convert(text);
    switch (kind) {
    case InputKind::phone:
        return phoneRefusal(t);
    case InputKind::taxId:
        return taxIdRefusal(t);
    default:
        return numberRefusal(kind, t);
    }
}

InputRuleValidator::InputRuleValidator(InputKind kind, QObject *parent) : QValidator(parent), kind_(kind) {}

QValidator::State InputRuleValidator::validate(QString &input, int &) const
{
    // Every accepted text is acceptable as it stands, so that Enter still moves on from "" or "3.";
    // whether a value is complete is the form's check when it saves.
    input = ArabicDigitsInputFormatter::convert(input);
    if (const std::optional<QString> reason = InputRule::refusal(kind_, input)) {
        lastReason_ = *reason;
        emit refused(*reason);
        return Invalid;
    }
    lastReason_.clear();
    return Acceptable;
}

InputRuleValidator *InputRule::attach(QLineEdit *field, InputKind kind)
{
    if (auto *existing = qobject_cast<InputRuleValidator *>(const_cast<QValidator *>(field->validator())))
        if (existing->kind() == kind)
            return existing;
    auto *validator = new InputRuleValidator(kind, field);
    field->setValidator(validator);
    // Only a key or paste of the user's that the field turned away is said: not a value the program
    // wrote, nor the field's own look at its text when it loses the focus. A read-only field says nothing.
    QObject::connect(field, &QLineEdit::inputRejected, field, [field, validator] {
        const QString reason = validator->lastReason();
        if (field->isReadOnly() || reason.isEmpty() || field->validator() != validator)
            return;
        field->setProperty(kRefusalProperty, reason);
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
        emit validator->refusalShown(reason);
    });
    // The reason stands while the user types on, so that a quick hand sees it after the last key; it
    // goes when the user deletes (correcting the field), or the field is emptied or written by the
    // program. (A user's edit is told before the change of text it makes.)
    QObject::connect(field, &QLineEdit::textEdited, field, [field] { field->setProperty(kEditedProperty, true); });
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &text) {
        const int before = field->property(kLengthProperty).toInt();
        const bool edited = field->property(kEditedProperty).toBool();
        field->setProperty(kLengthProperty, int(text.size()));
        field->setProperty(kEditedProperty, false);
        if (field->property(kRefusalProperty).toString().isEmpty())
            return;
        const bool typedOn = edited && !text.isEmpty() && text.size() >= before;
        if (typedOn)
            return;
        field->setProperty(kRefusalProperty, QString());
        QToolTip::hideText();
        if (InputRuleValidator *v = validatorOf(field))
            emit v->refusalShown(QString());
    });
    field->setProperty(kLengthProperty, int(field->text().size()));
    return validator;
}

QString InputRule::shownRefusal(const QLineEdit *field)
{
    return field->property(kRefusalProperty).toString();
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

std::optional<QString> InputRule::messageOf(const QLineEdit *field, const std::optional<QString> &checked)
{
    if (field->isReadOnly())
        return std::nullopt;
    if (checked)
        return checked;
    const QString standing = shownRefusal(field);
    return standing.isEmpty() ? std::nullopt : std::optional<QString>(standing);
}

QString InputRule::negativeNotAllowed()
{
    return tx(u"لا يُسمح بالقيم السالبة هنا", u"A negative value is not allowed here", u"Buraya negatif değer girilemez");
}

QString InputRule::notANumber()
{
    return tx(u"أدخل رقماً صالحاً", u"Enter a valid number", u"Geçerli bir sayı girin");
}
