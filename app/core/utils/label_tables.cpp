/*
 * Holds fixed texts in three languages, translates stored keys to shown labels and back, and does
 * the clock arithmetic for shifts. Tables with a separate key array are tied to it by index;
 * weekdays use their English column as the key. Lookups that find no match hand back the given
 * text, in some cases trimmed or lower-cased. Shift times pass from hourMinute through
 * _shiftMinutes to shiftSpanMinutes, on which planned hours and overlap are built.
 */
#include "core/utils/label_tables.h"

#include "core/localization/app_localizations.h"

namespace {

using Label = LocalizedText;

QString pick(const AppLocalizations *l10n, const Label &label)
{
    return pickLocalized(l10n, label);
}

// N is deduced from the array, so a row added to a table appears in its list without further
// change. The list keeps row order, which lets shiftTypeValueFromLabel use a list position as a
// key index.
template <size_t N>
QStringList labels(const AppLocalizations *l10n, const Label (&table)[N])
{
    QStringList out;
    for (const Label &l : table)
        out << pick(l10n, l);
    return out;
}

// Row order must match kShiftKeys. shiftTypeLabel also relies on four rows, with the leave row at
// index 3.
const Label kShiftTypes[] = {
    {u"صباحي", u"Morning", u"Sabah"},
    {u"مسائي", u"Evening", u"Akşam"},
    {u"مناولة ليلية", u"Night Shift", u"Gece Vardiyası"},
    {u"إجازة", u"Off", u"İzinli"},
};
const char *const kShiftKeys[] = {"morning", "evening", "night", "leave"};

// The English text doubles as the stored key, so rewording it would leave weekdays already stored
// without a match.
const Label kDays[] = {
    {u"السبت", u"Saturday", u"Cumartesi"}, {u"الأحد", u"Sunday", u"Pazar"},
    {u"الاثنين", u"Monday", u"Pazartesi"}, {u"الثلاثاء", u"Tuesday", u"Salı"},
    {u"الأربعاء", u"Wednesday", u"Çarşamba"}, {u"الخميس", u"Thursday", u"Perşembe"},
    {u"الجمعة", u"Friday", u"Cuma"},
};

// Stored names are compared with these texts in full. After a change of wording, a name stored in
// the old wording would be treated as one a person typed.
const Label kExpenseNames[] = {
    {u"إيجارات (إيجارات المحل ، إيجارات المخزن)", u"Rentals (Shop rent, warehouse rent)", u"Kira (Dükkan, depo)"},
    {u"رواتب وأجور (رواتب الموظفين،بدلات إضافية)", u"Salaries & Wages (Employee salaries, bonuses)",
     u"Maaşlar & Ücretler (Çalışan maaşları, primler)"},
    {u"فواتير خدمات (كهرباء ، ماء ، إنترنت)", u"Service Bills (Electricity, water, internet)",
     u"Fatura Giderleri (Elektrik, su, internet)"},
    {u"نفقات تشغيلية (قرطاسية ، مواد تنظيف، أجهزة مكتبية)",
     u"Operational Expenses (Stationery, cleaning supplies, office equipment)",
     u"Operasyonel Giderler (Kırtasiye, temizlik, ofis ekipmanı)"},
    {u"مصاريف تسويق (إعلانات فيسبوك ، طباعة ، بروشات)", u"Marketing Expenses (Facebook ads, printing, brochures)",
     u"Pazarlama Giderleri (Facebook reklamları, baskı, broşür)"},
    {u"مصاريف نقل وشحن (شحن بضائع بين الفروع/الموردين)",
     u"Transport & Shipping (Goods shipping between branches/suppliers)",
     u"Taşıma & Nakliye (Şubeler/tedarikçiler arası mal nakli)"},
    {u"فاقد وتالف (أدوية منتهية الصلايحة ، مكسورات)", u"Loss & Damage (Expired medicines, broken items)",
     u"Kayıp & Zarar (Son kullanma tarihi geçmiş ilaçlar, kırık ürünler)"},
    {u"صيانة وإصلاحات (صيانة الفريزر ، تصليح الرفوف)", u"Maintenance & Repairs (Freezer maintenance, shelf repairs)",
     u"Bakım & Onarım (Dondurucu bakımı, raf onarımları)"},
    {u"مصاريف قانونية (رسوم ترخيص ، استشارات محاسبية)", u"Legal Expenses (Licensing fees, accounting consulting)",
     u"Yasal Giderler (Lisans ücretleri, muhasebe danışmanlığı)"},
    {u"ضرائب ورسوم حكومية (رسوم غرف تجارية ، ضريبة دخل)",
     u"Taxes & Government Fees (Chamber of commerce fees, income tax)",
     u"Vergi & Devlet Ücretleri (Ticaret odası, gelir vergisi)"},
    {u"مصاريف طارئة (أي مصروف غير متكرر وغير مصنف)", u"Emergency Expenses (Non-recurring, unclassified expenses)",
     u"Acil Giderler (Tek seferlik, sınıflandırılmamış giderler)"},
    {u"مصاريف تطوير (شراء برنامج جديد ، تدريب الموظفين)",
     u"Development Expenses (New software purchase, employee training)",
     u"Geliştirme Giderleri (Yeni yazılım alımı, çalışan eğitimi)"},
    {u"مصاريف بنكية (عمولات ، تحويلات ، رسوم بنكية)", u"Banking Expenses (Commissions, transfers, bank fees)",
     u"Banka Giderleri (Komisyonlar, transferler, banka ücretleri)"},
    {u"مصاريف زكاة", u"Zakat expenses", u"Zekat giderleri"},
    {u"أخرى", u"Other", u"Diğer"},
};

// Paired by index with kExpenseTypeKeys. A new row needs a key at the same position and a higher
// loop bound in both expense type lookups.
const Label kExpenseTypes[] = {
    {u"يومي", u"Daily", u"Günlük"},   {u"أسبوعي", u"Weekly", u"Haftalık"}, {u"شهري", u"Monthly", u"Aylık"},
    {u"سنوي", u"Yearly", u"Yıllık"}, {u"مخصص", u"Custom", u"Özel"},
};
const char *const kExpenseTypeKeys[] = {"daily", "weekly", "monthly", "yearly", "custom"};

const Label kCustomerTypes[] = {
    {u"شخصي", u"Personal", u"Bireysel"},
    {u"شركة تأمين", u"Insurance Company", u"Sigorta Şirketi"},
    {u"مؤسسة", u"Organization", u"Organizasyon"},
};
const char *const kCustomerTypeKeys[] = {"personal", "insurance_company", "organization"};

} // namespace

QString pickLocalized(const AppLocalizations *l10n, QStringView ar, QStringView en, QStringView tr)
{
    // dynamic_cast of a null pointer yields null, so a missing source fails both tests and reaches
    // the Arabic text without a check of its own.
    if (dynamic_cast<const AppLocalizationsTr *>(l10n))
        return tr.toString();
    if (dynamic_cast<const AppLocalizationsEn *>(l10n))
        return en.toString();
    return ar.toString();
}

QString pickLocalized(const AppLocalizations *l10n, const LocalizedText &text)
{
    return pickLocalized(l10n, text.ar, text.en, text.tr);
}

QStringList getTranslatedTypes(const AppLocalizations *l10n)
{
    return labels(l10n, kShiftTypes);
}

QString shiftTypeLabel(const QString &key, const AppLocalizations *l10n)
{
    for (int i = 0; i < 4; ++i)
        if (key == QLatin1String(kShiftKeys[i]))
            return pick(l10n, kShiftTypes[i]);
    // A second key for the leave row. The way back yields "leave", so "off" does not survive a
    // round trip through its label.
    if (key == QLatin1String("off"))
        return pick(l10n, kShiftTypes[3]);
    return key;
}

QString shiftTypeValueFromLabel(const QString &label, const AppLocalizations *l10n)
{
    // The label must be in the language of l10n. With the English source "Evening" is found at
    // index 1 and gives "evening"; the Turkish "Akşam" would not be found and would come back
    // unchanged.
    const qsizetype at = getTranslatedTypes(l10n).indexOf(label);
    return at < 0 ? label : QString::fromLatin1(kShiftKeys[at]);
}

// Expects a key, not a label. Any text other than these two exact keys counts as having hours, an
// unknown type included.
bool shiftTypeHasHours(const QString &type)
{
    return type != QLatin1String("leave") && type != QLatin1String("off");
}

namespace {
// A part of plain ASCII digits is read directly; anything else as QString::toInt reads it.
int timePart(QStringView part, bool *ok)
{
    // Six digits at most keep the sum below 1000000, so the int cannot overflow. An empty part
    // goes to toInt, which reports failure through ok.
    if (part.isEmpty() || part.size() > 6)
        return part.toInt(ok);
    int value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return part.toInt(ok);
        // Builds the number from the left: "45" gives 4, then 4 * 10 + 5 = 45.
        value = value * 10 + (c.unicode() - '0');
    }
    *ok = true;
    return value;
}

// The hour before the first ':' and the minute up to the next one; read in place, since the
// schedule's totals parse every shift's two times on each run.
std::optional<std::pair<int, int>> hourMinute(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QStringView rest = trimmed.mid(colon + 1);
    // Seconds are cut off unread: for "08:30:15" rest is "30:15" and the minute part is "30".
    const qsizetype next = rest.indexOf(QLatin1Char(':'));
    bool okH = false, okM = false;
    const int h = timePart(trimmed.left(colon), &okH);
    const int m = timePart(next < 0 ? rest : rest.left(next), &okM);
    if (!okH || !okM)
        return std::nullopt;
    return std::make_pair(h, m);
}
} // namespace

// Minutes since midnight: "08:30" gives 8 * 60 + 30 = 510. Nothing is returned when the hour or
// the minute cannot be read.
std::optional<int> _shiftMinutes(const QString &text)
{
    const auto hm = hourMinute(text);
    if (!hm)
        return std::nullopt;
    return hm->first * 60 + hm->second;
}

std::optional<std::pair<int, int>> shiftSpanMinutes(const QString &start, const QString &end)
{
    const auto s = _shiftMinutes(start);
    const auto e = _shiftMinutes(end);
    if (!s || !e)
        return std::nullopt;
    // An end at or before the start belongs to the next day, so the second value is always the
    // larger. 22:00 to 06:00 gives 1320 and 360 + 1440 = 1800; equal times give a full 24 hours.
    return std::make_pair(*s, *e <= *s ? *e + 1440 : *e);
}

double shiftPlannedHours(const QString &type, const QString &start, const QString &end)
{
    if (!shiftTypeHasHours(type))
        return 0;
    const auto span = shiftSpanMinutes(start, end);
    if (!span)
        return 0;
    // Dividing by 60.0 keeps part hours: 08:00 to 12:30 is 270 minutes, or 4.5. Crossing midnight
    // needs no care here, as the span already allows for it.
    return (span->second - span->first) / 60.0;
}

bool shiftPeriodsOverlap(const QString &aStart, const QString &aEnd, const QString &bStart, const QString &bEnd)
{
    const auto a = shiftSpanMinutes(aStart, aEnd);
    const auto b = shiftSpanMinutes(bStart, bEnd);
    // A period with an unreadable time is taken to overlap nothing.
    if (!a || !b)
        return false;
    // A span may run past midnight, so the second one is also tried a day earlier and a day later.
    // 22:00 to 06:00 is 1320 to 1800 and 05:00 to 07:00 is 300 to 420; only the shift by 1440, to
    // 1740 to 1860, shows the overlap. The strict comparisons let one shift start at the minute
    // another ends.
    for (int d : {-1440, 0, 1440})
        if (a->first < b->second + d && b->first + d < a->second)
            return true;
    return false;
}

QString formatShiftTime12h(const QString &time, const AppLocalizations *l10n)
{
    const auto hm = hourMinute(time);
    if (!hm)
        return QString();
    const int hour = hm->first;
    const QString mark = hour > 11 ? pickLocalized(l10n, u"م", u"PM", u"ÖS") : pickLocalized(l10n, u"ص", u"AM", u"ÖÖ");
    // The second modulo keeps the result within 0 to 11 even for a negative hour. Zero is then
    // shown as 12, so 00:05 becomes 12:05 AM and 13:05 becomes 1:05 PM.
    int shown = ((hour % 12) + 12) % 12;
    if (shown == 0)
        shown = 12;
    return QString::number(shown) + QLatin1Char(':') + QStringLiteral("%1").arg(hm->second, 2, 10, QLatin1Char('0')) +
           QLatin1Char(' ') + mark;
}

QStringList getTranslatedDays(const AppLocalizations *l10n)
{
    return labels(l10n, kDays);
}

QString weekdayLabel(const QString &key, const AppLocalizations *l10n)
{
    // Matches the English name exactly, including case; any other key is shown as it stands.
    for (const Label &d : kDays)
        if (key == QStringView(d.en))
            return pick(l10n, d);
    return key;
}

QString weekdayValueFromLabel(const QString &label, const AppLocalizations *l10n)
{
    // Compares in the language of l10n but returns the English name: "Pazar" with the Turkish
    // source gives "Sunday".
    for (const Label &d : kDays)
        if (label == pick(l10n, d))
            return QString::fromUtf16(d.en);
    return label;
}

QStringList expenseName(const AppLocalizations *l10n)
{
    return labels(l10n, kExpenseNames);
}

namespace {
// The one of the fifteen names the stored text is, in whichever language it was picked.
const Label *pickedExpenseName(const QString &stored)
{
    const QString name = stored.trimmed();
    for (const Label &l : kExpenseNames)
        for (const char16_t *text : {l.ar, l.en, l.tr})
            if (name == QStringView(text))
                return &l;
    return nullptr;
}
} // namespace

QString expenseNameLabel(const QString &stored, const AppLocalizations *l10n)
{
    const Label *picked = pickedExpenseName(stored);
    // A typed name keeps its outer spaces here, whereas expenseNameForms trims it.
    return picked ? pick(l10n, *picked) : stored;
}

QStringList expenseNameForms(const QString &stored)
{
    const Label *picked = pickedExpenseName(stored);
    if (!picked)
        return {stored.trimmed()};
    return {QString::fromUtf16(picked->ar), QString::fromUtf16(picked->en), QString::fromUtf16(picked->tr)};
}

QStringList optionsTypes(const AppLocalizations *l10n)
{
    return labels(l10n, kExpenseTypes);
}

QString expenseTypeFromDbKey(const QString &key, const AppLocalizations *l10n)
{
    // Case and outer spaces are ignored for the match only; an unknown key is returned as it was
    // given.
    const QString k = key.trimmed().toLower();
    for (int i = 0; i < 5; ++i)
        if (k == QLatin1String(kExpenseTypeKeys[i]))
            return pick(l10n, kExpenseTypes[i]);
    return key;
}

QString expenseTypeToDbKey(const QString &label, const AppLocalizations *l10n)
{
    const QString l = label.trimmed();
    for (int i = 0; i < 5; ++i)
        if (l == pick(l10n, kExpenseTypes[i]))
            return QString::fromLatin1(kExpenseTypeKeys[i]);
    // Lower-casing also rescues English labels under another language, since each English label is
    // its key with a capital: "Weekly" becomes "weekly".
    return l.toLower();
}

QStringList customerType(const AppLocalizations *l10n)
{
    return labels(l10n, kCustomerTypes);
}

QString getLocalizedCustomerType(const QString &key, const AppLocalizations *l10n)
{
    if (key.isEmpty())
        return QString();
    // Case is ignored but spaces are not trimmed, unlike in expenseTypeFromDbKey.
    const QString k = key.toLower();
    for (int i = 0; i < 3; ++i)
        if (k == QLatin1String(kCustomerTypeKeys[i]))
            return pick(l10n, kCustomerTypes[i]);
    return key;
}

QList<MovementEntity> paymentList(const AppLocalizations *l10n)
{
    return {MovementEntity{pickLocalized(l10n, u"فلترة المورد", u"Filter Supplier", u"Tedarikçiyi Filtrele")},
            MovementEntity{pickLocalized(l10n, u"فلترة الموردين", u"Filter Suppliers", u"Tedarikçileri Filtrele")}};
}

QStringList problemsList(const AppLocalizations *l10n)
{
    return {pickLocalized(l10n, u"مشكلة", u"Issue", u"Sorun"), pickLocalized(l10n, u"استفسار", u"Inquiry", u"Soru"),
            pickLocalized(l10n, u"اقتراح", u"Suggestion", u"Öneri")};
}

// Ordered from most to least urgent. The texts have no key table here, so what a caller gets
// depends on the language.
QStringList problemDescriptionList(const AppLocalizations *l10n)
{
    return {pickLocalized(l10n, u"عاجل", u"High", u"Yüksek"), pickLocalized(l10n, u"متوسط", u"Medium", u"Orta"),
            pickLocalized(l10n, u"منخفض", u"Low", u"Düşük")};
}
