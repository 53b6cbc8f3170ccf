/*
 * Checks the input validators and the email helpers, mostly through tables. A validator gives a
 * message in the active language, or nullopt when the text passes; the domain helper gives a
 * corrected address, or nullopt when it has nothing to suggest. The language is process-wide, so
 * the first test holds a guard that leaves it at Arabic.
 */
#include "qt_printers.h"
#include "core/localization/app_language.h"
#include "core/utils/email_helpers.h"
#include "core/utils/validators.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
// Sets a language for a scope and ends on Arabic, whichever language was active before.
struct LanguageGuard {
    explicit LanguageGuard(AppLanguage l) { activeLanguageObs().set(l); }
    ~LanguageGuard() { activeLanguageObs().set(AppLanguage::Arabic); }
};
} // namespace

TEST(Validators, EmailIdAndPhone)
{
    LanguageGuard english(AppLanguage::English);
    struct Case { std::optional<QString> text; std::optional<QString> message; };
    const Case emails[] = {
        {std::nullopt, QStringLiteral("Email is required !")},
        {QStringLiteral("   "), QStringLiteral("Email is required !")},
        {QStringLiteral("a b@x.com"), QStringLiteral("Enter a valid Email")},
        {QStringLiteral("a@b@x.com"), QStringLiteral("Enter a valid Email")},
        {QStringLiteral("a@localhost"), QStringLiteral("Enter a valid Email")},
        {QStringLiteral("a@x."), QStringLiteral("Enter a valid Email")},
        {QStringLiteral(" sara@pharma.x "), std::nullopt},
    };
    for (const Case &c : emails)
        EXPECT_EQ(validateEmail(c.text), c.message) << c.text.value_or("null").toStdString();

    EXPECT_EQ(validateNineDigitIdNumber(QStringLiteral(" 123456789 ")), std::nullopt);
    // An empty id passes: this validator checks the form, not whether an id was given.
    EXPECT_EQ(validateNineDigitIdNumber(QString()), std::nullopt);
    // Nine digits are not enough by themselves: they must be ASCII, so nine Arabic-Indic digits
    // are refused.
    for (const QString &bad : {QStringLiteral("12345678"), QStringLiteral("1234567890"), QStringLiteral("12345678a"),
                               QStringLiteral(u"١٢٣٤٥٦٧٨٩")})
        EXPECT_EQ(validateNineDigitIdNumber(bad), QStringLiteral("ID number must be exactly 9 digits")) << bad.toStdString();

    EXPECT_FALSE(isStructurallyValidPhone(QStringLiteral("123456")));
    // Only the digits are counted, not the plus, spaces or dashes: this text has 8. Six are too
    // few and 15 are the most allowed.
    EXPECT_TRUE(isStructurallyValidPhone(QStringLiteral("+90 532-12-3")));
    EXPECT_TRUE(isStructurallyValidPhone(QStringLiteral("123456789012345")));
    EXPECT_FALSE(isStructurallyValidPhone(QStringLiteral("1234567890123456")));
    // Letters make it no phone number, whatever its count of digits.
    for (const char *lettered : {"0599abc777", "05abc-1234567", "0599 123 456 x"})
        EXPECT_EQ(validatePhoneNumber(QString::fromLatin1(lettered)), QStringLiteral(u"❌ Invalid number")) << lettered;
    EXPECT_EQ(validatePhoneNumber(QString()), std::nullopt);
    // The second argument makes the number required; without it an empty text passes.
    EXPECT_EQ(validatePhoneNumber(QString(), true), QStringLiteral(u"\u26A0\uFE0F Number is required !"));
    EXPECT_EQ(validatePhoneNumber(QStringLiteral("12-34")), QStringLiteral(u"❌ Invalid number"));
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(validatePhoneNumber(std::nullopt, true), QStringLiteral(u"\u26A0\uFE0F Numara gerekli!"));
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(validateEmail(QStringLiteral("x")), QStringLiteral(u"يرجى إدخال بريد إلكتروني صحيح"));
}

TEST(EmailHelpers, SuggestsCloseKnownDomains)
{
    struct Case { std::optional<QString> in; std::optional<QString> out; };
    // The domain is compared without case and replaced by a close known one, while the part before
    // the last @ is kept as typed. "gmai.co" is two insertions from "gmail.com" and is corrected;
    // "gxaxl.cox" needs three replacements and is left alone. An address with nothing before or
    // after the @ gets no suggestion.
    const Case cases[] = {
        {QStringLiteral("Sara.Ali@gmial.com"), QStringLiteral("Sara.Ali@gmail.com")},
        {QStringLiteral("x@GMAIL.COM"), std::nullopt},
        {QStringLiteral("x@gmai.co"), QStringLiteral("x@gmail.com")},
        {QStringLiteral("x@gxaxl.cox"), std::nullopt},
        {QStringLiteral("x@hotmial.com"), QStringLiteral("x@hotmail.com")},
        {QStringLiteral("x@yaho.com"), QStringLiteral("x@yahoo.com")},
        {QStringLiteral("x@lve.c"), std::nullopt},        // 5 characters: not compared with 8 or more
        {QStringLiteral("x@live.co"), QStringLiteral("x@live.com")},
        {QStringLiteral("x@company.org"), std::nullopt},
        {QStringLiteral("@gmial.com"), std::nullopt},
        {QStringLiteral("x@"), std::nullopt},
        {QStringLiteral("a@b@gmial.com"), QStringLiteral("a@b@gmail.com")},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(suggestEmailDomainFix(c.in), c.out) << c.in.value_or("null").toStdString();
    // Swapping two neighbours counts as one edit, not two, which keeps a slip such as "gmial"
    // close to "gmail".
    EXPECT_EQ(_damerauLevenshtein(QStringLiteral("ab"), QStringLiteral("ba")), 1);
    EXPECT_EQ(_damerauLevenshtein(QString(), QStringLiteral("abc")), 3);
    // An unrestricted distance would be 2: swap to "ac", then insert b between the two. The
    // restricted form may not edit a swapped pair again.
    EXPECT_EQ(_damerauLevenshtein(QStringLiteral("ca"), QStringLiteral("abc")), 3); // restricted form
}

TEST(EmailHelpers, GeneratesPlaceholderAddresses)
{
    // A base, a dot, eight hex digits and the system domain. The domain is escaped because its
    // dots would otherwise match any character.
    const QRegularExpression form(QStringLiteral("^([a-z0-9.]+)\\.([0-9a-f]{8})@") + QRegularExpression::escape(systemMailDomain()) + QLatin1Char('$'));
    struct Case { QString name; const char *base; };
    // The name is lowercased, each run of characters outside a-z and 0-9 becomes one dot, and dots
    // at the ends are dropped: "Çağla Öz" leaves a, la and z. A name with nothing left falls back
    // to "user".
    const Case cases[] = {
        {QStringLiteral(u"أحمد علي"), "user"}, {QStringLiteral("  Sara   --  Ali!! "), "sara.ali"},
        {QStringLiteral("John O'Neil 2"), "john.o.neil.2"}, {QString(), "user"}, {QStringLiteral(u"Çağla Öz"), "a.la.z"},
    };
    for (const Case &c : cases) {
        const QString email = generateEmailFromName(c.name);
        const auto m = form.match(email);
        ASSERT_TRUE(m.hasMatch()) << email.toStdString();
        EXPECT_EQ(m.captured(1), QString::fromLatin1(c.base)) << email.toStdString();
    }
    // The same name must not give the same address twice; as the base is equal, the hex part has
    // to differ.
    EXPECT_NE(generateEmailFromName(QStringLiteral("a")), generateEmailFromName(QStringLiteral("a")));
}
