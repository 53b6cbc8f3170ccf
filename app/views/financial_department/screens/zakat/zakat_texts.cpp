/*
 * Supplies the zakat screen's wording, plus a few helpers that turn dates and debt ages into text.
 * Each wording goes through tx() in the order Arabic, English, Turkish, so a changed text has to
 * be changed in all three places. Values enter either through numbered placeholders, which let
 * each language choose its own word order, or by being appended after a closing colon. The
 * functions keep no state and build their string anew on each call.
 */
#include "views/financial_department/screens/zakat/zakat_texts.h"

#include "core/localization/app_language.h"
#include "core/utils/row_values.h"
#include "core/utils/zakat_calculator.h"

#include <QDate>
#include <QDateTime>

namespace ZakatTexts {
QString title() { return tx(u"حاسبة الزكاة", u"Zakat calculator", u"Zekat hesaplayıcı"); }
QString refresh() { return tx(u"تحديث", u"Refresh", u"Yenile"); }
QString retry() { return tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"); }
QString wholeWealth()
{
    return tx(u"الزكاة تجب على مجموع مالك كله، لا على نشاط واحد.", u"Zakat is due on all of your wealth together, not on one business.",
              u"Zekat tek bir işletmeye değil, tüm servetinize birlikte düşer.");
}
// The count is turned into plain digits first and then fills %1, so unpriced(4) reads "4 items in
// stock without a selling price" in English. The screen hides this notice when the count is 0, so
// the wording has no case for it.
QString unpriced(int n)
{
    const QString c = QString::number(n);
    return tx(u"%1 صنف في المخزون بلا سعر بيع — لم يدخل في الرقم", u"%1 items in stock without a selling price — not in the figure",
              u"Stokta satış fiyatı olmayan %1 ürün — rakama dahil değil")
        .arg(c);
}
QString addPrices() { return tx(u"أضف الأسعار", u"Add prices", u"Fiyat ekle"); }
QString thisBranch() { return tx(u"أموال هذا الفرع", u"This branch", u"Bu şube"); }
QString stock() { return tx(u"البضاعة بسعر البيع", u"Stock at selling price", u"Satış fiyatıyla stok"); }
// The Turkish text names the value before the count, so it uses %2 ahead of %1. Passing both
// values to one arg() call fills them in a single pass by number: with 3 items worth 120, English
// starts "3 expired items worth 120" and Turkish "Değeri 120 olan 3". Chained calls would scan the
// inserted value again for placeholders.
QString expired(int n, const QString &value)
{
    return tx(u"%1 صنف منتهي الصلاحية بقيمة %2 — غير محسوب في هذا الرقم", u"%1 expired items worth %2 — not counted in this figure",
              u"Değeri %2 olan %1 süresi dolmuş ürün — bu rakama dahil değil")
        .arg(QString::number(n), value);
}
// The bracketed word here and in the stagnant, received, supplier dues and supplier debits labels
// tells the user whether the figure raises or lowers the branch amount. If the calculation changes
// a sign, the label has to change with it in all three languages.
QString expiredCounted() { return tx(u"المبلغ الذي تحسبه منها (يُضاف)", u"The amount to count from it (added)", u"Bundan sayılacak tutar (eklenir)"); }
QString stagnant()
{
    return tx(u"بضاعة راكدة بسعر البيع (تُطرح)", u"Stagnant stock at selling price (subtracted)", u"Satış fiyatıyla durgun stok (düşülür)");
}
// The text tells the user to leave the field empty when there is no such stock, so an empty entry
// has to remain valid input that subtracts nothing.
QString stagnantHelp()
{
    return tx(u"بضاعة لا تتوقع بيعها: اكتب قيمتها بسعر البيع لتُطرح من المبلغ. اتركها فارغة إن لم يكن عندك شيء منها.",
              u"Stock you do not expect to sell: enter its value at selling price and it is subtracted from the amount. Leave it empty if "
              u"you have none.",
              u"Satmayı beklemediğiniz stok: satış fiyatıyla değerini girin, tutardan düşülür. Yoksa boş bırakın.");
}
QString stagnantReport() { return tx(u"تقرير الأصناف الراكدة", u"Stagnant items report", u"Durgun ürünler raporu"); }
QString cash() { return tx(u"الكاش اللي بالدرج", u"Cash in the drawer", u"Cekmecedeki nakit"); }
// The date is appended, not placed, so each wording must end with a colon and a space. The caller
// passes a finished day text, and uses noCount() when there has been no count.
QString lastCount(const QString &date) { return tx(u"آخر جرد صندوق: ", u"Last cashbox count: ", u"Son kasa sayımı: ") + date; }
QString noCount() { return tx(u"لا يوجد جرد صندوق بعد", u"No cashbox count yet", u"Henüz kasa sayımı yok"); }
QString bank() { return tx(u"بنكي", u"Bank", u"Banka"); }
QString bankHint()
{
    return tx(u"يشمل شيكات الزبائن، سواء صُرفت أم لا", u"Includes customer cheques, cashed or not",
              u"Tahsil edilmiş olsun olmasın müşteri çeklerini içerir");
}
QString received()
{
    return tx(u"ديون غير مرجوّة قبضتها هذه السنة (تُضاف)", u"Uncollectible debts you received this year (added)",
              u"Bu yıl tahsil ettiğiniz şüpheli borçlar (eklenir)");
}
// Explains the one-year rule to the user: a debt once given up on and then received carries zakat
// for a single year, not for each year it was outstanding.
QString receivedHelp()
{
    return tx(u"دين كنت تعدّه ضائعاً ثم قبضته خلال هذه السنة: تُحسب عليه زكاة سنة واحدة.",
              u"A debt you had given up on and then received during this year: it carries zakat for one year.",
              u"Kayıp saydığınız ve bu yıl içinde tahsil ettiğiniz borç: bir yıllık zekata tabidir.");
}
QString collectible()
{
    return tx(u"ديون الزبائن المرجوّ سدادها", u"Customer debts you expect to collect", u"Tahsil etmeyi beklediğiniz müşteri borçları");
}
QString dues() { return tx(u"مستحقات الموردين (تُطرح)", u"Owed to suppliers (subtracted)", u"Tedarikçilere borç (düşülür)"); }
QString debits() { return tx(u"مبالغ لك عند الموردين (تُضاف)", u"Owed to you by suppliers (added)", u"Tedarikçilerin size borcu (eklenir)"); }
QString branchTotal()
{
    return tx(u"المبلغ الخاضع للزكاة من هذا الفرع", u"The zakatable amount from this branch", u"Bu şubeden zekata tabi tutar");
}
// Describes what the tick boxes in the customer rows do: a ticked debt counts as collectible, an
// unticked one stays out of the amount.
QString untickHint()
{
    return tx(u"أزل العلامة عن دين غير مرجوّ سداده، فلا يدخل في المبلغ.",
              u"Untick a debt you do not expect to collect and it stays out of the amount.",
              u"Tahsil etmeyi beklemediğiniz borcun işaretini kaldırın; tutara girmez.");
}
QString noCustomers() { return tx(u"لا يوجد زبائن عليهم ديون", u"No customers owe you", u"Size borcu olan müşteri yok"); }
QString search() { return tx(u"ابحث عن زبون", u"Search for a customer", u"Müşteri ara"); }
QString tickAll() { return tx(u"تحديد الكل", u"Tick all", u"Tümünü işaretle"); }
QString untickAll() { return tx(u"إلغاء الكل", u"Untick all", u"Tümünü kaldır"); }
// The number is how many matches are still hidden, not the total: 45 matches with 20 shown give
// "Show more (25)".
QString showMore(int n) { return tx(u"عرض المزيد (%1)", u"Show more (%1)", u"Daha fazla göster (%1)").arg(n); }
QString zakatYear() { return tx(u"الحول", u"Zakat year", u"Zekat yılı"); }
QString hijri() { return tx(u"هجري", u"Hijri", u"Hicri"); }
QString gregorian() { return tx(u"ميلادي", u"Gregorian", u"Miladi"); }
QString dueDate() { return tx(u"موعد الزكاة", u"Zakat due date", u"Zekat Tarihi"); }
// %1 is the civil date and %2 the Hijri one, both already formatted by dayText() and hijriText().
// The two parameters have the same type, so swapping them would compile and put each date under
// the wrong calendar.
QString bothCalendars(const QString &date, const QString &hijriDate)
{
    return tx(u"%1 م · %2 هـ", u"%1 CE · %2 AH", u"%1 · %2 H").arg(date, hijriDate);
}
// The 7 days are written into the wording of each language, while the controller's isLate()
// decides when the notice appears. A different limit there needs these texts changed as well.
QString late()
{
    return tx(u"مضى أكثر من 7 أيام على موعد الزكاة: هذه أرقام اليوم، لا أرقام يوم الموعد.",
              u"More than 7 days have passed since the zakat date: these are today's figures, not that day's.",
              u"Zekat tarihinin üzerinden 7 günden fazla geçti: bunlar o günün değil, bugünün rakamları.");
}
QString allWealth() { return tx(u"مجموع أموالك", u"All your wealth", u"Tüm servetiniz"); }
QString outside() { return tx(u"أموال خارج التطبيق", u"Wealth outside the app", u"Uygulama dışındaki servet"); }
QString outsideHelp()
{
    return tx(u"نقد أو ذهب أو أسهم تملكها ولا تظهر في التطبيق.", u"Cash, gold or shares you own that the app cannot see.",
              u"Uygulamanın göremediği nakit, altın veya hisseleriniz.");
}
QString gold() { return tx(u"سعر غرام الذهب اليوم", u"Today's price of a gram of gold", u"Bugünkü gram altın fiyatı"); }
QString goldHint(const QString &price) { return tx(u"آخر سعر أدخلته: ", u"The last price you entered: ", u"Girdiğiniz son fiyat: ") + price; }
// The branch total in the verdict comes from saved calculations, so the text asks for a save;
// until then the changed figures are not part of the sum.
QString unsaved()
{
    return tx(u"تغيّرت أرقام هذا الفرع عن آخر حفظ. احفظ حتى تدخل في المجموع.",
              u"This branch's figures changed since the last save. Save so they count in the total.",
              u"Bu şubenin rakamları son kayıttan beri değişti. Toplama girmesi için kaydedin.");
}
// The names arrive as one joined string and are appended, so a percent sign in a branch name
// cannot be mistaken for a placeholder.
QString missingBranches(const QString &names)
{
    return tx(u"لا تظهر النتيجة قبل حفظ حساب كل فرع. بدون حساب: ", u"No result until every branch has a saved calculation. Without one: ",
              u"Her şubenin kayıtlı hesabı olmadan sonuç görünmez. Hesabı olmayan: ") +
           names;
}
QString enterGold()
{
    return tx(u"أدخل سعر غرام الذهب لتظهر النتيجة.", u"Enter the price of a gram of gold to see the result.",
              u"Sonucu görmek için gram altın fiyatını girin.");
}
// The 85 grams are only label text here; the amount beside it comes from the verdict's own nisab
// value. If the weight used there changes, this label must follow.
QString nisab() { return tx(u"النصاب (85 غرام ذهب)", u"Nisab (85 grams of gold)", u"Nisap (85 gram altın)"); }
QString total() { return tx(u"المجموع", u"Total", u"Toplam"); }
QString reached() { return tx(u"بلغ مالك النصاب", u"Your wealth reached the nisab", u"Servetiniz nisaba ulaştı"); }
QString notReached() { return tx(u"مالك لم يبلغ النصاب", u"Your wealth did not reach the nisab", u"Servetiniz nisaba ulaşmadı"); }
QString zakatDue() { return tx(u"الزكاة المستحقة", u"Zakat due", u"Ödenecek zekat"); }
QString pharmacyShare() { return tx(u"حصة هذه الصيدلية", u"This pharmacy's share", u"Bu eczanenin payı"); }
// Explains why the recorded expense can be lower than the zakat due: the screen shows the due
// amount and the pharmacy's share on separate lines, and adds this hint when outside wealth was
// entered.
QString outsideNotRecorded()
{
    return tx(u"الجزء الذي على الأموال خارج الصيدلية لا يُسجَّل مصروفاً.",
              u"The part on wealth outside the pharmacy is not recorded as an expense.",
              u"Eczane dışındaki servete düşen kısım gider olarak kaydedilmez.");
}
QString eachBranch()
{
    return tx(u"زكاة كل فرع تُسجَّل من شاشة ذلك الفرع.", u"Each branch's zakat is recorded from that branch's own screen.",
              u"Her şubenin zekatı o şubenin kendi ekranından kaydedilir.");
}
QString oneZakat() { return tx(u"زكاة واحدة عن الصيدلية", u"One zakat for the pharmacy", u"Eczane için tek zekat"); }
QString split() { return tx(u"توزيع على الشركاء", u"Split by partners", u"Ortaklara böl"); }
QString noPartners() { return tx(u"لا يوجد شركاء مسجلون لهذه الصيدلية.", u"This pharmacy has no partners on record.", u"Bu eczanenin kayıtlı ortağı yok."); }
// Gives the reason why the partner rows show an amount and a zakat share but no reached or not
// reached status: the app cannot see a partner's wealth outside the pharmacy.
QString perPartner()
{
    return tx(u"لا نحكم بالنصاب لكل شريك: نصاب كل واحد يعتمد على أمواله خارج الصيدلية.",
              u"No verdict per partner: each one's nisab depends on wealth outside the pharmacy.",
              u"Ortak başına hüküm yok: her birinin nisabı eczane dışındaki servetine bağlıdır.");
}
// The sum is printed with one decimal, so 95 becomes "95.0" and 97.5 stays "97.5".
QString sharesOff(double sum)
{
    const QString s = QString::number(sum, 'f', 1);
    // In the Turkish text "%%1" is a literal percent sign followed by the placeholder, giving
    // "%97.5". arg() reads "%100" as placeholder 10 followed by a 0, but one call replaces only
    // the lowest number present, which is %1, so "%100" stays as written. A second arg() call
    // would overwrite part of it.
    return tx(u"مجموع النسب %1٪ — يجب أن يكون 100٪", u"The shares add up to %1% — they must add up to 100%", u"Paylar toplamı %%1 — %100 olmalı")
        .arg(s);
}
// The amount is formatted by the caller and appended, as in partnerZakat(). Both name this
// pharmacy because the share does not cover the partner's other wealth.
QString partnerAmount(const QString &v) { return tx(u"حصته من مبلغ هذه الصيدلية: ", u"Their share of this pharmacy's amount: ", u"Bu eczanenin tutarındaki payı: ") + v; }
QString partnerZakat(const QString &v) { return tx(u"حصته من زكاة هذه الصيدلية: ", u"Their share of this pharmacy's zakat: ", u"Bu eczanenin zekatındaki payı: ") + v; }
QString share() { return tx(u"النسبة ٪", u"Share %", u"Pay %"); }
QString disclaimer()
{
    return tx(u"النتيجة تقدير من أرقام التطبيق وما أدخلته أنت.", u"The result is an estimate from the app's figures and what you entered.",
              u"Sonuç, uygulamanın rakamlarından ve girdiklerinizden yapılan bir tahmindir.");
}
QString save() { return tx(u"احفظ الحساب", u"Save the calculation", u"Hesabı kaydet"); }
QString noneSaved() { return tx(u"لم يُحفظ حساب بعد", u"No calculation saved yet", u"Henüz kayıtlı hesap yok"); }
QString lastSaved(const QString &date) { return tx(u"آخر حفظ: ", u"Last saved: ", u"Son kayıt: ") + date; }
QString saved() { return tx(u"تم حفظ الحساب", u"Calculation saved", u"Hesap kaydedildi"); }
QString saveFailed() { return tx(u"تعذر حفظ الحساب", u"Could not save the calculation", u"Hesap kaydedilemedi"); }
QString recordPayment() { return tx(u"سجّل دفع الزكاة", u"Record the zakat payment", u"Zekat ödemesini kaydet"); }
// This is the lasting hint on the screen for a calculation that is already paid, while
// paymentRecorded() is worded as the message for the moment of recording.
QString paymentRecordedHint() { return tx(u"دفع زكاة هذا الحساب مسجَّل", u"This calculation's zakat payment is recorded", u"Bu hesabın zekat ödemesi kayıtlı"); }
QString payFrom() { return tx(u"من أين تدفع؟", u"Pay from where?", u"Nereden ödüyorsunuz?"); }
// The user must learn two effects before confirming: money leaves the chosen wallet, and the
// expense is spread back over the past year, which lowers profits in reports that may already have
// been read.
QString confirmMessage()
{
    return tx(u"سيُسجَّل مصروف بقيمة الزكاة ويخرج المبلغ من المحفظة. ولأنها عن السنة الماضية، ستنزل أرباح شهور تلك السنة، حتى الشهور التي اطلعت على تقاريرها.",
              u"An expense for the zakat is recorded and the money leaves the wallet. Because it is for the past year, the profit of that "
              u"year's months falls, including months whose reports you have already seen.",
              u"Zekat için gider kaydedilir ve para cüzdandan çıkar. Geçen yıl için olduğundan, raporlarını gördüğünüz aylar dahil o yılın "
              u"aylarının kârı düşer.");
}
QString amount() { return tx(u"المبلغ", u"Amount", u"Tutar"); }
QString wallet() { return tx(u"المحفظة", u"Wallet", u"Cüzdan"); }
QString period() { return tx(u"عن الفترة", u"For the period", u"Dönem"); }
QString expenseName() { return tx(u"مصاريف زكاة", u"Zakat expenses", u"Zekat giderleri"); }
QString paymentRecorded() { return tx(u"تم تسجيل دفع الزكاة", u"Zakat payment recorded", u"Zekat ödemesi kaydedildi"); }
QString alreadyRecorded() { return tx(u"دفع هذا الحساب مسجَّل من قبل", u"This calculation's payment is already recorded", u"Bu hesabın ödemesi zaten kayıtlı"); }
QString paymentFailed() { return tx(u"تعذر تسجيل الدفع", u"Could not record the payment", u"Ödeme kaydedilemedi"); }
QString cashWallet() { return tx(u"كاش", u"Cash", u"Nakit"); }
// The age of the debt's oldest open part, said as such: the customer report splits the same debt
// over its buckets part by part.
QString debtAge(const QString &range)
{
    // The range is ready-made text, not a number, so the result of ageRange() fits: bucket 2 gives
    // "Oldest part of the debt: 61 – 90 days".
    return tx(u"عمر أقدم جزء من الدين: %1 يوم", u"Oldest part of the debt: %1 days", u"Borcun en eski kısmı: %1 gün").arg(range);
}
QString debtAgeUnknown() { return tx(u"عمر الدين غير معروف", u"Debt age unknown", u"Borç yaşı bilinmiyor"); }
// Turns a bucket index into its range of days. Buckets 1 to 3 each cover 30 days: bucket n runs
// from 30n + 1 to 30n + 30, so bucket 3 is 91 to 120. Bucket 0 also includes day 0.
QString ageRange(int bucket)
{
    switch (bucket) {
    case 0: return tx(u"من 0 إلى 30", u"0 – 30", u"0 – 30");
    case 1: return tx(u"من 31 إلى 60", u"31 – 60", u"31 – 60");
    case 2: return tx(u"من 61 إلى 90", u"61 – 90", u"61 – 90");
    case 3: return tx(u"من 91 إلى 120", u"91 – 120", u"91 – 120");
    // Any other index lands here, a negative one included, so an unknown age has to be sorted out
    // before the call; debtAgeUnknown() has the wording for it.
    default: return tx(u"أكثر من 120", u"Over 120", u"120'den fazla");
    }
}
// The pattern is fixed, so the day looks the same in all three languages. An invalid date gives an
// empty string.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A stored time as its day, or the text itself when it is not a date.
QString storedDay(const QString &text)
{
    // parseIsoLocal() yields an empty optional when the text cannot be read, and the result is
    // tested before it is dereferenced. For a readable text the time of day is dropped and only
    // the date is shown.
    const std::optional<QDateTime> at = RowValues::parseIsoLocal(QStringView(text));
    return at ? dayText(at->date()) : text;
}

// Writes the Hijri day as day/month/year without leading zeros, so day 5 of month 9 in 1445
// becomes "5/9/1445". This is the reverse of the order used by dayText().
QString hijriText(const QDate &day)
{
    // The calculator takes a date with a time, so the day is passed as its local midnight. It may
    // give no reading, and the dash then fills the Hijri place in bothCalendars().
    const auto reading = ZakatCalculator::hijriReading(QDateTime(day, QTime(0, 0)));
    if (!reading)
        return QStringLiteral("—");
    return QStringLiteral("%1/%2/%3").arg(reading->day).arg(reading->month).arg(reading->year);
}
} // namespace ZakatTexts
