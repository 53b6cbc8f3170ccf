/*
 * Checks the pure functions behind shift times, translated labels and the about pages, with no
 * server or screen. Most cases pass a text source for Arabic, English or Turkish, built once and
 * shared by the tests. The label functions work in two directions, from a stored key to a label
 * and back, and the cases pin down how each treats case, spaces and unknown input, since these
 * rules differ from one function to the next.
 */
#include "core/localization/app_localizations.h"
#include "core/utils/about_content.h"
#include "core/utils/label_tables.h"

#include <gtest/gtest.h>

namespace {

// Built on first use: the text tables live in another translation unit.
const AppLocalizations &ar() { static const AppLocalizationsAr l; return l; }
const AppLocalizations &en() { static const AppLocalizationsEn l; return l; }
const AppLocalizations &tr() { static const AppLocalizationsTr l; return l; }

TEST(ShiftMaths, PlannedHoursAcrossMidnight)
{
    // An end that is not after the start falls on the next day: 22:00 to 06:00 is 1320 to 360 +
    // 1440 = 1800 minutes, so 8 hours, and equal times make a full 24. Days off and leave count 0
    // whatever their times. Spaces around a time and its seconds are ignored, but a time lacking
    // its hour, minute or colon gives 0 hours.
    struct Case {
        const char *type, *start, *end;
        double hours;
    } cases[] = {
        {"night", "22:00", "06:00", 8.0}, {"morning", "09:00", "09:00", 24.0}, {"off", "09:00", "17:00", 0},
        {"leave", "09:00", "17:00", 0},   {"evening", "16:30", "20:00", 3.5},  {"morning", "9", "17:00", 0},
        {"morning", " 08:30:00 ", "10:00", 1.5},   {"morning", "08:", "10:00", 0},      {"morning", ":30", "10:00", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(shiftPlannedHours(c.type, c.start, c.end), c.hours) << c.type << " " << c.start << "-" << c.end;
    // Hours are not limited to a day: 25 × 60 = 1500.
    EXPECT_EQ(_shiftMinutes("25:00"), 1500);
    EXPECT_EQ(_shiftMinutes("08:30:00"), 510);
    EXPECT_EQ(_shiftMinutes("ab:10"), std::nullopt);
    EXPECT_EQ(shiftSpanMinutes("22:00", "06:00"), std::make_pair(1320, 1800));
}

TEST(ShiftMaths, Overlaps)
{
    // Periods that only touch, such as one ending and one starting at 17:00, do not overlap. Night
    // shifts are compared across the day boundary: 22:00 to 06:00 is 1320 to 1800, and 05:00 to
    // 07:00 a day later is 1740 to 1860, so they share an hour, in either argument order. A time
    // that cannot be read overlaps nothing.
    struct Case {
        const char *a1, *a2, *b1, *b2;
        bool overlap;
    } cases[] = {
        {"09:00", "17:00", "16:00", "20:00", true},  {"09:00", "17:00", "17:00", "21:00", false},
        {"22:00", "06:00", "05:00", "07:00", true},  {"05:00", "07:00", "22:00", "06:00", true},
        {"08:00", "10:00", "12:00", "14:00", false}, {"08:00", "x", "08:00", "10:00", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shiftPeriodsOverlap(c.a1, c.a2, c.b1, c.b2), c.overlap) << c.a1 << "-" << c.a2 << " / " << c.b1 << "-" << c.b2;
}

TEST(ShiftMaths, TwelveHourFormInThreeLanguages)
{
    // Hour 0 and hour 12 both show as 12, single-digit minutes are padded (13:7 becomes 1:07 PM),
    // and a time without a colon gives empty text.
    struct Case {
        const char *time;
        const char *en;
    } cases[] = {{"00:05", "12:05 AM"}, {"12:00", "12:00 PM"}, {"13:7", "1:07 PM"}, {"9", ""}, {"23:59", "11:59 PM"}};
    for (const Case &c : cases)
        EXPECT_EQ(formatShiftTime12h(c.time, &en()), QString::fromUtf8(c.en)) << c.time;
    EXPECT_EQ(formatShiftTime12h("13:05", &ar()), QStringLiteral("1:05 م"));
    EXPECT_EQ(formatShiftTime12h("09:05", &tr()), QStringLiteral("9:05 ÖÖ"));
}

TEST(LabelTables, ShiftTypesAndWeekdays)
{
    // Two stored values, off and leave, share one Arabic label. The way back can only choose one,
    // leave, so off does not survive a round trip.
    EXPECT_EQ(shiftTypeValueFromLabel(QStringLiteral("إجازة"), &ar()), QStringLiteral("leave"));
    EXPECT_EQ(shiftTypeLabel("off", &ar()), QStringLiteral("إجازة"));
    EXPECT_EQ(shiftTypeLabel("leave", &ar()), QStringLiteral("إجازة"));
    EXPECT_EQ(shiftTypeLabel("night", &tr()), QStringLiteral("Gece Vardiyası"));
    // Keys are matched with their exact case: "Night" is no key and comes back unchanged, where
    // "night" would give "Night Shift".
    EXPECT_EQ(shiftTypeLabel("Night", &en()), QStringLiteral("Night"));
    EXPECT_EQ(shiftTypeValueFromLabel("Night Shift", &en()), QStringLiteral("night"));
    // A label is looked up only in the language passed; in another one it is returned as it is.
    EXPECT_EQ(shiftTypeValueFromLabel("Night Shift", &ar()), QStringLiteral("Night Shift"));
    EXPECT_FALSE(shiftTypeHasHours("off"));
    EXPECT_TRUE(shiftTypeHasHours("custom"));

    // The week starts on Saturday and ends on Friday in these lists.
    EXPECT_EQ(getTranslatedDays(&en()).first(), QStringLiteral("Saturday"));
    EXPECT_EQ(getTranslatedDays(&en()).last(), QStringLiteral("Friday"));
    EXPECT_EQ(getTranslatedDays(&ar()).first(), QStringLiteral("السبت"));
    EXPECT_EQ(weekdayLabel("Tuesday", &tr()), QStringLiteral("Salı"));
    EXPECT_EQ(weekdayLabel("tuesday", &tr()), QStringLiteral("tuesday"));
    EXPECT_EQ(weekdayValueFromLabel(QStringLiteral("الجمعة"), &ar()), QStringLiteral("Friday"));
    EXPECT_EQ(weekdayValueFromLabel(QStringLiteral("الجمعة"), &en()), QStringLiteral("الجمعة"));
}

TEST(LabelTables, ExpensesAndCustomers)
{
    EXPECT_EQ(expenseName(&en()).size(), 15);
    EXPECT_EQ(expenseName(&en()).at(13), QStringLiteral("Zakat expenses"));
    EXPECT_EQ(expenseName(&tr()).last(), QStringLiteral("Diğer"));
    EXPECT_EQ(optionsTypes(&ar()), (QStringList{"يومي", "أسبوعي", "شهري", "سنوي", "مخصص"}));
    // Spaces and case are ignored when a known key is looked up, but an unknown one keeps even its
    // leading space.
    EXPECT_EQ(expenseTypeFromDbKey("  Monthly ", &en()), QStringLiteral("Monthly"));
    EXPECT_EQ(expenseTypeFromDbKey("monthly", &tr()), QStringLiteral("Aylık"));
    EXPECT_EQ(expenseTypeFromDbKey(" quarterly", &en()), QStringLiteral(" quarterly"));
    // The English name is understood whatever the language, so data entered in English still maps
    // to its key under Arabic.
    EXPECT_EQ(expenseTypeToDbKey("Weekly", &ar()), QStringLiteral("weekly"));
    EXPECT_EQ(expenseTypeToDbKey(QStringLiteral(" سنوي "), &ar()), QStringLiteral("yearly"));
    // In this direction an unknown type is trimmed and lowercased, unlike the lookup above, which
    // leaves it untouched.
    EXPECT_EQ(expenseTypeToDbKey(" Quarterly ", &en()), QStringLiteral("quarterly"));

    EXPECT_EQ(customerType(&tr()), (QStringList{"Bireysel", "Sigorta Şirketi", "Organizasyon"}));
    EXPECT_EQ(getLocalizedCustomerType("Insurance_Company", &en()), QStringLiteral("Insurance Company"));
    // Case is ignored here but spaces are not, so the leading space makes the key unknown.
    EXPECT_EQ(getLocalizedCustomerType(" personal", &en()), QStringLiteral(" personal"));
    EXPECT_EQ(getLocalizedCustomerType("", &en()), QString());
    EXPECT_EQ(getLocalizedCustomerType("organization", &ar()), QStringLiteral("مؤسسة"));

    EXPECT_EQ(paymentList(&tr()).at(1).title, QStringLiteral("Tedarikçileri Filtrele"));
    EXPECT_EQ(problemsList(&ar()), (QStringList{"مشكلة", "استفسار", "اقتراح"}));
    EXPECT_EQ(problemDescriptionList(&en()), (QStringList{"High", "Medium", "Low"}));
    // No text source at all reads as Arabic.
    EXPECT_EQ(problemDescriptionList(nullptr).first(), QStringLiteral("عاجل"));
}

TEST(AboutContent, SectionsAndKinds)
{
    // The number and kind of sections must be the same in each language, because they are picked
    // by index.
    for (const AppLocalizations *l10n : {&ar(), &en(),
                                         &tr()}) {
        const QList<About> about = getAboutList(l10n);
        ASSERT_EQ(about.size(), 4);
        for (const About &a : about) {
            EXPECT_FALSE(a.bulleted);
            EXPECT_FALSE(a.list.has_value());
            EXPECT_TRUE(a.text.has_value());
        }
        const QList<About> terms = getTermsConditionsAbout(l10n);
        ASSERT_EQ(terms.size(), 5);
        // These sections consist of bullets alone, while the bulleted privacy sections below have
        // an introductory text as well.
        for (int i : {0, 1, 3}) {
            EXPECT_TRUE(terms[i].bulleted);
            EXPECT_FALSE(terms[i].text.has_value());
        }
        EXPECT_EQ(terms[1].list->size(), 2);
        const QList<About> privacy = getPrivacyPolicyAbout(l10n);
        ASSERT_EQ(privacy.size(), 6);
        for (int i : {0, 1, 2}) {
            EXPECT_TRUE(privacy[i].bulleted);
            EXPECT_TRUE(privacy[i].text.has_value());
        }
        EXPECT_EQ(privacy[1].list->size(), 4);
    }
    EXPECT_EQ(getAboutList(&en())[3].text, QStringLiteral("1- Accuracy  2- Simplicity 3- Innovation  4- Security 5- Support"));
    EXPECT_EQ(getTermsConditionsAbout(&tr())[2].title, QStringLiteral("Fikri Mülkiyet"));
    EXPECT_TRUE(getTermsConditionsAbout(&ar())[2].text->contains(QStringLiteral("كافيلو")));
}

} // namespace
