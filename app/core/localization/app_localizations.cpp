/*
 * Supplies the fixed texts and counted phrases of each language, finds a text source for a locale,
 * and parses typed dates. A text source joins a constant table with its own counting methods.
 * Sources are reached in two ways: one is installed and then handed out until it is replaced, the
 * other is picked from three permanent instances by the active language, whatever was installed.
 * Locale names are cut down to a bare language code before they are compared. The date parser is
 * independent of all this state.
 */
#include "core/localization/app_localizations.h"

#include "core/localization/app_language.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Values fill the fields of AppTextTable by position. All fields are strings, so a swapped pair
// still compiles and simply shows the wrong text; a field added to the struct needs its value at
// the same place in all three tables.
const AppTextTable kArabic{
    u"بنكي"_qs, u"نقداً"_qs, u"شيك"_qs, u"تنفيذ"_qs, u"يرجى إدخال مبلغ صحيح"_qs,
    u"يرجى تعبئة جميع حقول التحويل البنكي"_qs, u"تم حفظ الدفع بنجاح"_qs, u"اختر الزبون"_qs, u"اختر نوع الدفع"_qs,
    u"اختر المورد"_qs,
    u"إلغاء"_qs, u"حفظ"_qs, u"حذف"_qs, u"تعديل"_qs, u"إعادة المحاولة"_qs, u"تم"_qs, u"بحث"_qs, u"فلترة"_qs,
    u"طباعة"_qs, u"حدث خطأ ما"_qs, u"لم يتم العثور على أصناف"_qs, u"مطلوب"_qs, u"اسم الصنف"_qs, u"الكمية"_qs,
    u"المبلغ"_qs, u"السعر"_qs, u"سعر التكلفة"_qs, u"الخصم"_qs, u"التاريخ"_qs, u"من تاريخ"_qs, u"إلى تاريخ"_qs,
    u"رقم الفاتورة"_qs, u"تاريخ الانتهاء"_qs, u"عدد العلب"_qs, u"عدد الأشرطة"_qs, u"عدد الحبوب"_qs, u"ملاحظات"_qs,
    u"يوم / شهر / سنة"_qs};

const AppTextTable kEnglish{
    u"Bank"_qs, u"Cash"_qs, u"Check"_qs, u"Execute"_qs, u"Please enter a valid amount"_qs,
    u"Please fill all bank transfer fields"_qs, u"Payment saved successfully"_qs, u"Select Customer"_qs,
    u"Select Payment Type"_qs, u"Select Supplier"_qs,
    u"Cancel"_qs, u"Save"_qs, u"Delete"_qs, u"Edit"_qs, u"Retry"_qs, u"Done"_qs, u"Search"_qs, u"Filter"_qs,
    u"Print"_qs, u"Something went wrong"_qs, u"No items found"_qs, u"is required"_qs, u"Item Name"_qs,
    u"Quantity"_qs, u"Amount"_qs, u"Price"_qs, u"Cost Price"_qs, u"Discount"_qs, u"Date"_qs, u"From Date"_qs,
    u"To Date"_qs, u"Invoice Number"_qs, u"Expiry Date"_qs, u"Number of Boxes"_qs, u"Number of Strips"_qs,
    u"Number of Pills"_qs, u"Notes"_qs, u"dd/mm/yyyy"_qs};

// The Turkish set keeps the English "Execute" and the Arabic payment texts: these are its values.
const AppTextTable kTurkish{
    u"Banka"_qs, u"Nakit"_qs, u"Çek"_qs, u"Execute"_qs, u"Lütfen geçerli bir tutar girin"_qs,
    u"Lütfen tüm banka havalesi alanlarını doldurun"_qs, u"تم حفظ الدفع بنجاح"_qs, u"Müşteri Seç"_qs,
    u"اختر نوع الدفع"_qs, u"Tedarikçi Seç"_qs,
    u"İptal"_qs, u"Kaydet"_qs, u"Sil"_qs, u"Düzenle"_qs, u"Tekrar Dene"_qs, u"Tamam"_qs, u"Ara"_qs, u"Filtre"_qs,
    u"Yazdır"_qs, u"Bir şeyler ters gitti"_qs, u"Ürün bulunamadı"_qs, u"gerekli"_qs, u"Ürün Adı"_qs, u"Miktar"_qs,
    u"Tutar"_qs, u"Fiyat"_qs, u"Maliyet Fiyatı"_qs, u"İndirim"_qs, u"Tarih"_qs, u"Başlangıç Tarihi"_qs,
    u"Bitiş Tarihi"_qs, u"Fatura Numarası"_qs, u"Son Kullanma Tarihi"_qs, u"Kutu Sayısı"_qs, u"Şerit Sayısı"_qs,
    u"Hap Sayısı"_qs, u"Notlar"_qs, u"gg/aa/yyyy"_qs};

// Being local to the function, the slot is ready at first use whatever the order of static
// initialisation. It stays empty until install() fills it.
std::unique_ptr<AppLocalizations> &active()
{
    static std::unique_ptr<AppLocalizations> instance;
    return instance;
}

QString n(int count) { return QString::number(count); }

} // namespace

const AppLocalizations *AppLocalizations::of(const QWidget *context)
{
    // The widget is only tested for null: every non-null context gets the same installed source,
    // which is itself null before the first install.
    return context ? active().get() : nullptr;
}

const AppLocalizations *AppLocalizations::current() { return active().get(); }

const AppLocalizations &AppLocalizations::forActiveLanguage()
{
    // Built on the first call and kept until exit, so the returned reference survives language
    // changes and install(), unlike the pointer from current(). These codes are all supported, so
    // the lookup does not throw here.
    static const std::unique_ptr<AppLocalizations> ar = lookupAppLocalizations(QStringLiteral("ar"));
    static const std::unique_ptr<AppLocalizations> en = lookupAppLocalizations(QStringLiteral("en"));
    static const std::unique_ptr<AppLocalizations> tr = lookupAppLocalizations(QStringLiteral("tr"));
    switch (activeLanguage()) {
    case AppLanguage::English:
        return *en;
    case AppLanguage::Turkish:
        return *tr;
    default:
        return *ar;
    }
}

// The previous source is destroyed here, so pointers taken earlier from current() or of() must not
// be kept across a language change. References to its table texts remain valid, because the tables
// are separate constants.
void AppLocalizations::install(std::unique_ptr<AppLocalizations> localizations) { active() = std::move(localizations); }

ArabicPluralCategory arabicPluralCategory(int count)
{
    // Only the last two digits decide, and the sign is dropped: 103 leaves 3 and is Few, 111
    // leaves 11 and is Many, while 100 and 102 leave 0 and 2 and are Other.
    const int rest = qAbs(count) % 100;
    if (rest >= 3 && rest <= 10)
        return ArabicPluralCategory::Few;
    if (rest >= 11 && rest <= 99)
        return ArabicPluralCategory::Many;
    return ArabicPluralCategory::Other;
}

// Arabic

namespace {

// A count of a noun in Arabic: the words of one and of two, else the number and the noun in the form
// the number's category takes (zero in the singular, as "0 يوم").
QString arabicCounted(int count, QStringView one, QStringView two, QStringView few, QStringView many, QStringView other)
{
    // One and two are tested on the full count, not on its last two digits, because their words
    // replace the number altogether. 101 therefore keeps its digits and takes the Other noun.
    if (count == 1)
        return one.toString();
    if (count == 2)
        return two.toString();
    const ArabicPluralCategory category = arabicPluralCategory(count);
    const QStringView noun = category == ArabicPluralCategory::Few ? few : category == ArabicPluralCategory::Many ? many : other;
    return n(count) + QLatin1Char(' ') + noun.toString();
}

} // namespace

AppLocalizationsAr::AppLocalizationsAr() : AppLocalizations(QStringLiteral("ar"), kArabic) {}

QString AppLocalizationsAr::shortagePurchaseOrderCount(int count) const
{
    // Zero needs its own sentence; without this test it would fall through to the last line and be
    // written as a number.
    if (count == 0)
        return u"لم يُطلب في أي طلبية شراء"_qs;
    if (count == 1)
        return u"طُلب في طلبية شراء واحدة"_qs;
    if (count == 2)
        return u"طُلب في طلبيتي شراء"_qs;
    if (arabicPluralCategory(count) == ArabicPluralCategory::Few)
        return u"طُلب في "_qs + n(count) + u" طلبيات شراء"_qs;
    // Many and Other share this wording, so 11 and 100 take the same noun and only Few needs a
    // branch.
    return u"طُلب في "_qs + n(count) + u" طلبية شراء"_qs;
}

QString AppLocalizationsAr::stagnantDaysCount(int count) const
{
    // Gives "يومان" for 2, "5 أيام" for 5, "11 يوماً" for 11 and "100 يوم" for 100.
    return arabicCounted(count, u"يوم واحد", u"يومان", u"أيام", u"يوماً", u"يوم");
}

QString AppLocalizationsAr::salesJournalMoreItems(int count) const
{
    if (count == 1)
        return u"+صنف آخر"_qs;
    if (count == 2)
        return u"+صنفان آخران"_qs;
    // Zero has no form of its own here: it falls in Other and reads "+0 صنف آخر".
    switch (arabicPluralCategory(count)) {
    case ArabicPluralCategory::Few:
        return u"+"_qs + n(count) + u" أصناف أخرى"_qs;
    case ArabicPluralCategory::Many:
        return u"+"_qs + n(count) + u" صنفاً آخر"_qs;
    default:
        return u"+"_qs + n(count) + u" صنف آخر"_qs;
    }
}

QString AppLocalizationsAr::shortagesItemsCount(const QVariant &value) const
{
    // The label stands before the value, so no plural form is needed. A value that cannot be
    // turned into a string leaves the label with nothing after it.
    return u"عدد الأصناف: "_qs + value.toString();
}

QString AppLocalizationsAr::customersCount(int count) const
{
    return arabicCounted(count, u"زبون واحد", u"زبونان", u"زبائن", u"زبوناً", u"زبون");
}

// English

AppLocalizationsEn::AppLocalizationsEn() : AppLocalizations(QStringLiteral("en"), kEnglish) {}

QString AppLocalizationsEn::shortagePurchaseOrderCount(int count) const
{
    if (count == 0)
        return QStringLiteral("Not in any purchase order");
    if (count == 1)
        return QStringLiteral("In 1 purchase order");
    return QStringLiteral("In ") + n(count) + QStringLiteral(" purchase orders");
}

QString AppLocalizationsEn::stagnantDaysCount(int count) const
{
    // Only exactly 1 is singular, so zero gives "0 days".
    return count == 1 ? QStringLiteral("1 day") : n(count) + QStringLiteral(" days");
}

QString AppLocalizationsEn::salesJournalMoreItems(int count) const
{
    return count == 1 ? QStringLiteral("+1 more item") : QStringLiteral("+") + n(count) + QStringLiteral(" more items");
}

QString AppLocalizationsEn::shortagesItemsCount(const QVariant &value) const
{
    return QStringLiteral("Items: ") + value.toString();
}

QString AppLocalizationsEn::customersCount(int count) const
{
    return n(count) + (count == 1 ? QStringLiteral(" Customer") : QStringLiteral(" Customers"));
}

// Turkish

AppLocalizationsTr::AppLocalizationsTr() : AppLocalizations(QStringLiteral("tr"), kTurkish) {}

QString AppLocalizationsTr::shortagePurchaseOrderCount(int count) const
{
    if (count == 0)
        return u"Hiçbir satın alma siparişinde yok"_qs;
    if (count == 1)
        return u"1 satın alma siparişinde"_qs;
    return n(count) + u" satın alma siparişinde"_qs;
}

// Turkish keeps the noun singular after a number, so no branch on the count is needed.
QString AppLocalizationsTr::stagnantDaysCount(int count) const { return n(count) + u" gün"_qs; }

QString AppLocalizationsTr::salesJournalMoreItems(int count) const
{
    return u"+"_qs + n(count) + u" ürün daha"_qs;
}

QString AppLocalizationsTr::shortagesItemsCount(const QVariant &value) const
{
    return u"Ürün sayısı: "_qs + value.toString();
}

QString AppLocalizationsTr::customersCount(int count) const { return n(count) + u" Müşteri"_qs; }

// Lookup

QString canonicalLanguageCode(const QString &locale)
{
    // Lowercasing and cutting come before the comparisons, so these can be exact: " TR-tr.UTF-8"
    // ends as "tr", and "iw_IL" is cut to "iw" and then mapped to "he".
    QString code = locale.trimmed().toLower();
    const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    if (cut >= 0)
        code.truncate(cut);
    // The deprecated codes the locale machinery still maps.
    if (code == QLatin1String("iw"))
        return QStringLiteral("he");
    if (code == QLatin1String("in"))
        return QStringLiteral("id");
    if (code == QLatin1String("ji"))
        return QStringLiteral("yi");
    if (code == QLatin1String("jw"))
        return QStringLiteral("jv");
    if (code == QLatin1String("mo"))
        return QStringLiteral("ro");
    return code;
}

bool isSupportedLocale(const QString &locale)
{
    // Uses the same reduction as lookupAppLocalizations, so true means that the lookup will not
    // throw. A new language has to be added in both places.
    const QString code = canonicalLanguageCode(locale);
    return code == QLatin1String("ar") || code == QLatin1String("en") || code == QLatin1String("tr");
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &locale)
{
    const QString code = canonicalLanguageCode(locale);
    if (code == QLatin1String("ar"))
        return std::make_unique<AppLocalizationsAr>();
    if (code == QLatin1String("en"))
        return std::make_unique<AppLocalizationsEn>();
    if (code == QLatin1String("tr"))
        return std::make_unique<AppLocalizationsTr>();
    // Unlike languageFromCode, an unknown language does not fall back to Arabic. The message
    // quotes the locale as it was passed, not the reduced code.
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".").arg(locale).toStdString());
}

// Dates

LenientArabicMaterialLocalizations::LenientArabicMaterialLocalizations(QString localeName)
    : localeName_(std::move(localeName))
{
}

std::optional<QDate> LenientArabicMaterialLocalizations::parseCompactDate(const QString &text) const
{
    // The standard Arabic compact form: day, month and year joined by a right-to-left mark and a slash.
    const QDate standard = QDate::fromString(text, QStringLiteral("d\u200F/M\u200F/yyyy"));
    // Text without the right-to-left marks, such as "5/3/2024", does not fit the standard pattern
    // and is left to the lenient parser.
    if (standard.isValid())
        return standard;
    return parseLenientArabicCompactDate(text);
}

namespace {

QString toAsciiDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Going by code points keeps characters stored as two QChars whole. Both Arabic digit ranges
    // run from 0 to 9 in order, so the offset from the start of the range is the digit: U+0663
    // becomes "3".
    for (const char32_t cp : text.toUcs4()) {
        if (cp >= 0x0660 && cp <= 0x0669)
            out.append(QChar(u'0' + (cp - 0x0660)));
        else if (cp >= 0x06F0 && cp <= 0x06F9)
            out.append(QChar(u'0' + (cp - 0x06F0)));
        else
            out.append(QString::fromUcs4(&cp, 1));
    }
    return out;
}

} // namespace

std::optional<QDate> parseLenientArabicCompactDate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString cleaned = text;
    // The marks are invisible, but would stay attached to the digits and fail the digits-only
    // test. They go before trimming, since a mark at either end would shield the spaces behind it.
    cleaned.remove(QChar(0x200E)).remove(QChar(0x200F)).remove(QChar(0x061C));
    cleaned = toAsciiDigits(cleaned).trimmed();

    static const QRegularExpression separator(QStringLiteral("\\s*[/\\-.]\\s*"));
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]{1,4}$"));
    // Empty parts are kept, so "5//2024" still gives three parts and is refused by the digit test
    // below. Separators may be mixed, as in "5/3-2024".
    const QStringList parts = cleaned.split(separator);
    if (parts.size() != 3)
        return std::nullopt;
    for (const QString &part : parts)
        if (!digitsOnly.match(part).hasMatch())
            return std::nullopt;

    int year = 0, month = 0, day = 0;
    // A first part of four digits means the year comes first: "2024/3/5" and "5/3/2024" both give
    // 5 March 2024.
    if (parts[0].size() == 4) {
        if (parts[1].size() > 2 || parts[2].size() > 2)
            return std::nullopt;
        year = parts[0].toInt();
        month = parts[1].toInt();
        day = parts[2].toInt();
    } else {
        // The year must have four digits, so "5/3/24" is refused rather than assigned to a
        // century.
        if (parts[2].size() != 4 || parts[1].size() > 2)
            return std::nullopt;
        day = parts[0].toInt();
        month = parts[1].toInt();
        year = parts[2].toInt();
    }
    // The checks so far cover only lengths. "31/2/2024" gets this far, but QDate treats an
    // impossible day as invalid instead of rolling it into March, so the result is empty.
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day)
        return std::nullopt;
    return date;
}
