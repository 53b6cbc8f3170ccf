/*
 * Checks form fields and returns either nullopt or a message in the active language. The
 * validators trim first and treat a missing text as an empty one. validatePhoneNumber leaves the
 * form of the number to isStructurallyValidPhone, which doesn't trim when called directly.
 */
#include "core/utils/validators.h"

#include "core/forms/input_rule.h"
#include "core/localization/app_language.h"

#include <QRegularExpression>

std::optional<QString> validateEmail(const std::optional<QString> &text)
{
    const QString value = text.value_or(QString()).trimmed();
    if (value.isEmpty())
        return tx(u"البريد الإلكتروني مطلوب!", u"Email is required !", u"E-posta gerekli!");
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    if (pattern.match(value).hasMatch())
        return std::nullopt;
    return tx(u"يرجى إدخال بريد إلكتروني صحيح", u"Enter a valid Email", u"Geçerli bir e-posta girin");
}

std::optional<QString> validateNineDigitIdNumber(const std::optional<QString> &text)
{
    const QString value = text.value_or(QString()).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool nineDigits = value.size() == 9;
    // Compares with the ASCII range, so Arabic-Indic digits are refused even when there are nine
    // of them.
    for (QChar c : value)
        nineDigits = nineDigits && c.unicode() >= u'0' && c.unicode() <= u'9';
    if (nineDigits)
        return std::nullopt;
    return tx(u"يجب أن يتكون رقم الهوية من 9 أرقام بالضبط", u"ID number must be exactly 9 digits",
              u"Kimlik numarası tam olarak 9 haneli olmalıdır");
}

bool isStructurallyValidPhone(const QString &text)
{
    // Letters or other signs make it no phone number, whatever its digits.
    if (InputRule::refusal(InputKind::phone, text))
        return false;
    int digits = 0;
    for (QChar c : text) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            ++digits;
    }
    // Only digits count towards the length: "12 34-567" has seven and passes, "12 34-56" has six
    // and fails.
    return digits >= 7 && digits <= 15;
}

std::optional<QString> validatePhoneNumber(const std::optional<QString> &text, bool required)
{
    const QString value = text.value_or(QString()).trimmed();
    // An optional field may stay empty, but once something is typed it is checked like a required
    // one.
    if (value.isEmpty()) {
        if (!required)
            return std::nullopt;
        return tx(u"\u26A0\uFE0F الرقم مطلوب", u"\u26A0\uFE0F Number is required !", u"\u26A0\uFE0F Numara gerekli!");
    }
    if (isStructurallyValidPhone(value))
        return std::nullopt;
    return tx(u"❌ الرقم غير صالح", u"❌ Invalid number", u"❌ Geçersiz numara");
}
