/*
 * Checks the helpers that read and show dates, digits, money and localized texts. Typed dates are
 * read day first and then as ISO, the expiry check builds on today's date, and the input
 * formatters rewrite a field's text together with its caret. Clock, active language and currency
 * resolver are settings shared by the whole process, so the tests that change them put a known
 * state back at the end.
 */
#include "qt_printers.h"
#include "core/helper/currency_helper.h"
#include "core/helper/localization_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/expiry_date_range.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {
QString u(const char16_t *s) { return QString::fromUtf16(s); }

// Pins the program's clock to 10:30 on the given day, and goes back to the real clock when
// destroyed. The time is deliberately not midnight: a ceiling that kept the time of day would show
// up in the tests below.
struct FixedToday {
    explicit FixedToday(QDate d) { Clock::setNowForTesting([d] { return QDateTime(d, QTime(10, 30)); }); }
    ~FixedToday() { Clock::setNowForTesting(nullptr); }
};
// Switches the language for a scope and then sets Arabic, not the language that was active before.
struct LanguageGuard {
    explicit LanguageGuard(AppLanguage l) { activeLanguageObs().set(l); }
    ~LanguageGuard() { activeLanguageObs().set(AppLanguage::Arabic); }
};
} // namespace

TEST(DateParsing, DayMonthYearWithAnySeparators)
{
    struct Case { const char *text; QDate date; };
    // An empty date means that the text must be refused. Separators may be left out, but day and
    // month need two digits each, and 1900 is the first year taken.
    const Case cases[] = {
        {"15/01/2025", {2025, 1, 15}}, {"15-01-2025", {2025, 1, 15}}, {"15.01.2025", {2025, 1, 15}},
        {"15012025", {2025, 1, 15}}, {"29/02/2024", {2024, 2, 29}}, {" 01/12/1900 ", {1900, 12, 1}},
        {"29/02/2025", {}}, {"00/01/2025", {}}, {"31/04/2025", {}}, {"1/2/2025", {}}, {"15/13/2025", {}},
        {"15/01/1899", {}}, {"", {}}, {"abc", {}}, {"15/01/20255", {}},
    };
    for (const Case &c : cases) {
        const auto parsed = tryParseDdMmYyyy(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.has_value(), c.date.isValid()) << c.text;
        // EXPECT_EQ above does not stop the test, so this check keeps a wrongly refused text from
        // being read through an empty optional.
        if (parsed && c.date.isValid()) {
            EXPECT_EQ(parsed->date(), c.date) << c.text;
            EXPECT_EQ(parsed->time(), QTime(0, 0));
        }
    }
}

TEST(DateParsing, FallsBackToIsoAndRefusesImpossibleDays)
{
    EXPECT_EQ(tryParseAnyDate(QStringLiteral("2025-03-04"))->date(), QDate(2025, 3, 4));
    const auto instant = tryParseAnyDate(QStringLiteral("2025-03-04T10:00:00Z"));
    ASSERT_TRUE(instant);
    // QDateTime compares moments, so a local time at the same instant would pass the next line.
    // That the value is kept as UTC has to be checked by itself.
    EXPECT_EQ(instant->timeSpec(), Qt::UTC);
    EXPECT_EQ(*instant, QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC));
    // 12:00 at an offset of two hours is 10:00 UTC.
    EXPECT_EQ(tryParseAnyDate(QStringLiteral("2025-03-04T12:00+02:00"))->toUTC(),
              QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(tryParseAnyDate(QStringLiteral("20250304 1015"))->time(), QTime(10, 15));
    // Read day first this would be day 20 of month 25, which is impossible, so the ISO reading
    // applies.
    EXPECT_EQ(tryParseAnyDate(QStringLiteral("20250304"))->date(), QDate(2025, 3, 4));
    EXPECT_EQ(tryParseAnyDate(QStringLiteral("2025-03-04T10:00:00.250"))->time(), QTime(10, 0, 0, 250));

    // An impossible day is refused and not rolled over: "2025-02-30" does not become 2 March.
    const char *refused[] = {"", "   ", "2025-02-30", "2025-13-01", "2025-00-10", "2025-01-00",
                             "2025-03-04T25:00", "2025/03/04", "04.03.25", "tomorrow"};
    for (const char *text : refused)
        EXPECT_FALSE(tryParseAnyDate(QString::fromLatin1(text))) << text;

    // The day comes first, so this is 5 March and not 3 May.
    EXPECT_EQ(toIsoDateOrNull(QStringLiteral("05/03/2025")), QStringLiteral("2025-03-05"));
    EXPECT_EQ(toIsoDateOrNull(QStringLiteral("5/3/2025")), std::nullopt);
    // Day texts, plain or not, against the full parse.
    const std::pair<const char *, std::optional<QString>> days[] = {
        {"2030-01-01", QStringLiteral("2030-01-01")}, {" 2024-02-29 ", QStringLiteral("2024-02-29")},
        {"0001-01-01", QStringLiteral("0001-01-01")}, {"2023-02-29", std::nullopt},
        {"0000-01-01", std::nullopt},                 {"2030-1-011", std::nullopt},
        {"2030-01-01T10:00", QStringLiteral("2030-01-01")}};
    // "2030-1-011" has the ten characters of a plain day but not its layout, and QDate knows no
    // year 0. A time after the day is accepted and dropped.
    for (const auto &[text, expected] : days)
        EXPECT_EQ(toIsoDateOrNull(QString::fromLatin1(text)), expected) << text;
    // Arabic digits are not converted here; a text has to go through ArabicDigitsInputFormatter
    // before it is parsed.
    EXPECT_EQ(toIsoDateOrNull(QString::fromUtf8("٢٠٣٠-٠١-٠١")), std::nullopt);
    // The year is padded to four digits.
    EXPECT_EQ(formatDdMmYyyy(QDate(987, 3, 5)), QStringLiteral("05/03/0987"));
    EXPECT_EQ(formatDdMmYyyy(QDateTime(QDate(2025, 12, 25), QTime(23, 0))), QStringLiteral("25/12/2025"));
}

TEST(DateInputFormatter, InsertsSlashesAndKeepsTheCaret)
{
    struct Case { const char *typed; int caret; const char *shown; int shownCaret; };
    // The caret follows the digits before it. In "120" three digits precede it, and with the new
    // slash it lands at 4. In "12/03/2025" at caret 3 only two digits precede it, so it lands at
    // 2, before the slash. A slash appears only once a digit follows, digits after the eighth are
    // dropped, and a caret past the end is pulled back to 10.
    const Case cases[] = {
        {"1", 1, "1", 1}, {"12", 2, "12", 2}, {"120", 3, "12/0", 4}, {"1203", 4, "12/03", 5},
        {"25122025", 8, "25/12/2025", 10}, {"251220251", 9, "25/12/2025", 10},
        {"25-12-2025", 10, "25/12/2025", 10}, {"12/03/2025", 0, "12/03/2025", 0},
        {"12/03/2025", 3, "12/03/2025", 2}, {"12/03/2025", 4, "12/03/2025", 4}, {"12/03/2025", 99, "12/03/2025", 10},
        {"", 0, "", 0}, {"ab", 2, "", 0},
    };
    for (const Case &c : cases) {
        const TextEditValue out = DateInputFormatter::formatEditUpdate(
            {}, TextEditValue::collapsed(QString::fromLatin1(c.typed), c.caret));
        EXPECT_EQ(out.text, QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(out.selectionStart, c.shownCaret) << c.typed << " caret " << c.caret;
        EXPECT_EQ(out.selectionEnd, c.shownCaret) << c.typed;
    }
    // A field without a caret reports -1, which is treated as the start of the text.
    EXPECT_EQ(DateInputFormatter::formatEditUpdate({}, {QStringLiteral("1203"), -1, -1}).selectionEnd, 0);
}

TEST(ExpiryDateRange, AcceptsFrom2000ToTwentyYearsAhead)
{
    FixedToday today(QDate(2026, 5, 10));
    // Twenty years after the pinned day, at midnight. That day itself is still accepted, and the
    // next one is out of range.
    EXPECT_EQ(expiryCeiling(), QDateTime(QDate(2046, 5, 10), QTime(0, 0)));
    EXPECT_EQ(expiryDateProblem(QStringLiteral("31/12/1999")), ExpiryDateProblem::outOfRange);
    EXPECT_EQ(expiryDateProblem(QStringLiteral("01/01/2000")), std::nullopt);
    EXPECT_EQ(expiryDateProblem(QStringLiteral("10/05/2046")), std::nullopt);
    EXPECT_EQ(expiryDateProblem(QStringLiteral("11/05/2046")), ExpiryDateProblem::outOfRange);
    // A blank field is no problem: an expiry date may be left out.
    EXPECT_EQ(expiryDateProblem(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(expiryDateProblem(QStringLiteral("12/2025")), ExpiryDateProblem::unparsable);

    LanguageGuard english(AppLanguage::English);
    // The upper year in the message follows the clock, 2026 plus 20, and is not fixed text.
    EXPECT_EQ(expiryDateProblemMessage(ExpiryDateProblem::outOfRange),
              QStringLiteral("Check the year: expiry must be between 2000 and 2046"));
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(expiryDateProblemMessage(ExpiryDateProblem::outOfRange),
              u(u"تأكّد من السنة: تاريخ الانتهاء لازم يكون بين 2000 و2046"));
}

TEST(ExpiryDateRange, LeapDayCeilingMovesToMarch)
{
    FixedToday today(QDate(2024, 2, 29));
    EXPECT_EQ(expiryCeiling().date(), QDate(2044, 2, 29));
    // Several guards live side by side here; the newest one sets the clock, and all of them clear
    // it at the end of the test.
    FixedToday later(QDate(2028, 2, 29));
    EXPECT_EQ(expiryCeiling().date(), QDate(2048, 2, 29));
    FixedToday odd(QDate(2032, 2, 29));
    EXPECT_EQ(expiryCeiling().date(), QDate(2052, 2, 29));
    FixedToday nonLeapAhead(QDate(2080, 2, 29)); // 2100 is not a leap year
    // 2100 has no 29 February, and the ceiling moves on to 1 March. QDate::addYears alone would
    // give 28 February.
    EXPECT_EQ(expiryCeiling().date(), QDate(2100, 3, 1));
}

TEST(ArabicDigitsInputFormatter, ConvertsArabicIndicAndPersianDigits)
{
    // The Arabic decimal sign becomes a point, while the letter و and the emoji, a pair of UTF-16
    // units, pass through unharmed.
    EXPECT_EQ(ArabicDigitsInputFormatter::convert(u(u"١٢٫٥ و ۳۴ x😀9")), u(u"12.5 و 34 x😀9"));
    const TextEditValue same{QStringLiteral("12"), 1, 2};
    EXPECT_EQ(ArabicDigitsInputFormatter::formatEditUpdate({}, same), same);
    const TextEditValue out = ArabicDigitsInputFormatter::formatEditUpdate({}, {u(u"٣٤"), 2, 2});
    // Each digit is replaced one for one, so the selection keeps its positions.
    EXPECT_EQ(out, (TextEditValue{QStringLiteral("34"), 2, 2}));
}

TEST(CurrencyHelper, FormatsAmountsWithTheSymbolAfter)
{
    // Code and symbol are both given: the symbol wins and is trimmed.
    CurrencyHelper::setCountryResolver([] { return CurrencySource{QStringLiteral("TRY"), QStringLiteral(" ₺ ")}; });
    EXPECT_EQ(CurrencyHelper::symbol(), u(u"₺"));
    EXPECT_EQ(CurrencyHelper::formatAmount(12.5), u(u"12.50 ₺"));
    // The second argument drops the decimals only from whole amounts: 12 gives "12", but 12.5
    // still gives "12.50".
    EXPECT_EQ(CurrencyHelper::formatAmount(12, true), u(u"12 ₺"));
    EXPECT_EQ(CurrencyHelper::formatAmount(12.5, true), u(u"12.50 ₺"));
    // The third argument leaves out the symbol.
    EXPECT_EQ(CurrencyHelper::formatAmount(-1234.5, false, false), QStringLiteral("-1234.50"));
    // A missing amount is shown as zero, whereas blank text in withSymbol stays empty and gets no
    // symbol.
    EXPECT_EQ(CurrencyHelper::formatAmount(std::nullopt), u(u"0.00 ₺"));
    EXPECT_EQ(CurrencyHelper::withSymbol(QStringLiteral("  ")), QString());
    EXPECT_EQ(CurrencyHelper::suffixText(), u(u"₺"));

    // A blank symbol falls back to the currency code, trimmed as well.
    CurrencyHelper::setCountryResolver([] { return CurrencySource{QStringLiteral(" JOD "), QStringLiteral(" ")}; });
    EXPECT_EQ(CurrencyHelper::withSymbol(QStringLiteral(" 5 ")), QStringLiteral("5 JOD"));

    // Without a resolver amounts have no currency mark. This also clears the shared setting for
    // the tests that follow.
    CurrencyHelper::setCountryResolver(nullptr);
    EXPECT_EQ(CurrencyHelper::formatAmount(12.5), QStringLiteral("12.50"));
    EXPECT_EQ(CurrencyHelper::suffixText(), std::nullopt);
    EXPECT_EQ(CurrencyHelper::symbol(), QString());
}

TEST(LocalizationHelper, PicksTheTextOfTheLanguage)
{
    const QString json = QStringLiteral(u"{\"ar\":\"مسكن\",\"en\":\"Painkiller\"}");
    EXPECT_EQ(LocalizationHelper::parseLocalized(json, QStringLiteral("en")), QStringLiteral("Painkiller"));
    EXPECT_EQ(LocalizationHelper::parseLocalized(json, QStringLiteral("ar")), u(u"مسكن"));
    // Turkish is missing, so English is taken, although Arabic stands first in the text.
    EXPECT_EQ(LocalizationHelper::parseLocalized(json, QStringLiteral("tr")), QStringLiteral("Painkiller"));
    {
        // Without a language argument the active one is used. The block ends the guard, so the
        // call after it sees Arabic again.
        LanguageGuard turkish(AppLanguage::Turkish);
        EXPECT_EQ(LocalizationHelper::parseLocalized(json), QStringLiteral("Painkiller"));
    }
    EXPECT_EQ(LocalizationHelper::parseLocalized(json), u(u"مسكن"));

    const QVariantMap map{{QStringLiteral("tr"), QStringLiteral("Ağrı kesici")}};
    EXPECT_EQ(LocalizationHelper::parseLocalized(map, QStringLiteral("ar")), QStringLiteral("Ağrı kesici"));
    // With neither the wanted language nor English or Turkish present, the first entry is taken.
    EXPECT_EQ(LocalizationHelper::parseLocalized(QStringLiteral("{\"de\":\"X\",\"fr\":\"Y\"}"), QStringLiteral("ar")),
              QStringLiteral("X"));
    // A null value gives "_", while text that is broken JSON, no JSON at all or an empty object
    // comes back unchanged.
    EXPECT_EQ(LocalizationHelper::parseLocalized(QVariant()), QStringLiteral("_"));
    EXPECT_EQ(LocalizationHelper::parseLocalized(QStringLiteral("{broken")), QStringLiteral("{broken"));
    EXPECT_EQ(LocalizationHelper::parseLocalized(QStringLiteral("Plain")), QStringLiteral("Plain"));
    EXPECT_EQ(LocalizationHelper::parseLocalized(QStringLiteral("{}")), QStringLiteral("{}"));
}
