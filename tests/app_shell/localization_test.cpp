/*
 * Checks the translated texts and the Arabic date parser against fixed expected values. A locale
 * string goes through the lookup, which returns the class for its language or throws. The language
 * classes are then called directly, so plural choice and borrowed wording are tested apart from
 * the lookup. The date cases drive the free parser first and then the class that offers the same
 * parsing as a method.
 */
#include "core/localization/app_localizations.h"

#include <gtest/gtest.h>

TEST(AppLocalizations, LookupGivesEachLanguageAndRefusesOthers)
{
    // The returned owner is a temporary that lives to the end of the statement, so the cast on its
    // raw pointer still sees a live object.
    EXPECT_NE(dynamic_cast<AppLocalizationsAr *>(lookupAppLocalizations("ar").get()), nullptr);
    EXPECT_NE(dynamic_cast<AppLocalizationsEn *>(lookupAppLocalizations("en_US").get()), nullptr);
    auto tr = lookupAppLocalizations("tr-TR");
    ASSERT_NE(dynamic_cast<AppLocalizationsTr *>(tr.get()), nullptr);
    // The region is dropped: "tr-TR" gives an object whose name is plain "tr".
    EXPECT_EQ(tr->localeName(), "tr");
    EXPECT_THROW(lookupAppLocalizations("fr"), UnsupportedLocaleError);
    // The old code "iw" maps to "he", yet the lookup refuses it, so knowing an alias does not make
    // a language supported.
    EXPECT_THROW(lookupAppLocalizations("iw"), UnsupportedLocaleError);
    EXPECT_EQ(canonicalLanguageCode("iw"), "he");
    EXPECT_FALSE(isSupportedLocale("de"));
}

// The Turkish class returns English or Arabic for some entries. These checks pin that wording, so
// translating one of them means changing the test too.
TEST(AppLocalizations, TurkishKeepsItsBorrowedTexts)
{
    AppLocalizationsTr tr;
    EXPECT_EQ(tr.execute(), "Execute");
    EXPECT_EQ(tr.paymentSavedSuccessfully(), QString::fromUtf8("تم حفظ الدفع بنجاح"));
    EXPECT_EQ(tr.select_payment_type(), QString::fromUtf8("اختر نوع الدفع"));
    EXPECT_EQ(tr.check(), QString::fromUtf8("Çek"));
    EXPECT_EQ(tr.texts().discount, QString::fromUtf8("İndirim"));
    AppLocalizationsAr ar;
    EXPECT_EQ(ar.bank(), QString::fromUtf8("بنكي"));
    EXPECT_EQ(ar.texts().cancel, QString::fromUtf8("إلغاء"));
}

struct PluralCase {
    int count;
    const char *purchaseOrders;
    const char *days;
    const char *moreItems;
};

TEST(AppLocalizations, ArabicPluralForms)
{
    // The form follows the last two digits: 3 to 10 take the few form and 11 to 99 the many form.
    // So 103 reads like 3 (103 % 100 = 3), while 100 and 102 take the general form, and 102 does
    // not get the dual of 2. Zero has wording of its own only for purchase orders.
    const PluralCase cases[] = {
        {0, "لم يُطلب في أي طلبية شراء", "0 يوم", "+0 صنف آخر"},
        {1, "طُلب في طلبية شراء واحدة", "يوم واحد", "+صنف آخر"},
        {2, "طُلب في طلبيتي شراء", "يومان", "+صنفان آخران"},
        {3, "طُلب في 3 طلبيات شراء", "3 أيام", "+3 أصناف أخرى"},
        {5, "طُلب في 5 طلبيات شراء", "5 أيام", "+5 أصناف أخرى"},
        {11, "طُلب في 11 طلبية شراء", "11 يوماً", "+11 صنفاً آخر"},
        {100, "طُلب في 100 طلبية شراء", "100 يوم", "+100 صنف آخر"},
        {102, "طُلب في 102 طلبية شراء", "102 يوم", "+102 صنف آخر"},
        {103, "طُلب في 103 طلبيات شراء", "103 أيام", "+103 أصناف أخرى"},
    };
    AppLocalizationsAr ar;
    for (const PluralCase &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ar.shortagePurchaseOrderCount(c.count), QString::fromUtf8(c.purchaseOrders));
        EXPECT_EQ(ar.stagnantDaysCount(c.count), QString::fromUtf8(c.days));
        EXPECT_EQ(ar.salesJournalMoreItems(c.count), QString::fromUtf8(c.moreItems));
    }
    // The number follows a fixed label, so no plural form is chosen here.
    EXPECT_EQ(ar.shortagesItemsCount(7), QString::fromUtf8("عدد الأصناف: 7"));
}

TEST(AppLocalizations, EnglishAndTurkishForms)
{
    AppLocalizationsEn en;
    EXPECT_EQ(en.shortagePurchaseOrderCount(0), "Not in any purchase order");
    EXPECT_EQ(en.shortagePurchaseOrderCount(1), "In 1 purchase order");
    EXPECT_EQ(en.shortagePurchaseOrderCount(4), "In 4 purchase orders");
    EXPECT_EQ(en.stagnantDaysCount(0), "0 days");
    EXPECT_EQ(en.stagnantDaysCount(1), "1 day");
    EXPECT_EQ(en.salesJournalMoreItems(1), "+1 more item");
    EXPECT_EQ(en.salesJournalMoreItems(3), "+3 more items");
    // This method also takes ready-made text, which is inserted as it stands.
    EXPECT_EQ(en.shortagesItemsCount(QStringLiteral("12")), "Items: 12");
    AppLocalizationsTr tr;
    EXPECT_EQ(tr.shortagePurchaseOrderCount(0), QString::fromUtf8("Hiçbir satın alma siparişinde yok"));
    EXPECT_EQ(tr.shortagePurchaseOrderCount(2), QString::fromUtf8("2 satın alma siparişinde"));
    // The Turkish noun stays singular after a number, so 1 needs no separate form.
    EXPECT_EQ(tr.stagnantDaysCount(1), QString::fromUtf8("1 gün"));
    EXPECT_EQ(tr.salesJournalMoreItems(1), QString::fromUtf8("+1 ürün daha"));
}

TEST(LenientArabicDate, ParsesForgivingForms)
{
    // Day and month differ and are both valid months, so a parser that swapped them would return 3
    // May and fail.
    const QDate march5(2024, 3, 5);
    const char *good[] = {
        "٥/٣/٢٠٢٤",                      // Arabic-Indic digits
        "۵/۳/۲۰۲۴",                      // extended Arabic-Indic digits
        "2024-03-05", "5.3.2024", "05 / 03 / 2024", " 5/3/2024 ",
        "٥\u200F/٣\u200F/٢٠٢٤",           // right-to-left marks as the standard format writes them
        "5\u200E/3\u061C/2024",
    };
    for (const char *text : good) {
        SCOPED_TRACE(text);
        // An empty result compares unequal to a date, so a failed parse shows up here without
        // being dereferenced.
        EXPECT_EQ(parseLenientArabicCompactDate(QString::fromUtf8(text)), march5);
    }
    // The rows cover impossible dates, a zero day, month 13, years of two or five digits, a
    // three-digit month, too few or too many parts, and letters.
    const char *bad[] = {"", "31/02/2024", "0/3/2024", "1/13/2024", "5/3/24", "2024/123/5", "05/2024",
                         "1/2/3/2024", "2024/3/5x", "a/b/cdef", "12345/1/2024"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseLenientArabicCompactDate(QString::fromUtf8(text)).has_value());
    }
    LenientArabicMaterialLocalizations material;
    EXPECT_EQ(material.parseCompactDate(QString::fromUtf8("5\u200F/3\u200F/2024")), march5);
    EXPECT_EQ(material.parseCompactDate(QString::fromUtf8("٥-٣-٢٠٢٤")), march5);
    EXPECT_FALSE(material.parseCompactDate(QStringLiteral("soon")).has_value());
}
