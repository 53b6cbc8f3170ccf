/*
 * Supplies the wording of the party statement in English, Arabic and Turkish, and the text form of
 * its dates and amounts. StatementTexts::of builds the three tables once and picks one by the
 * locale name, with Arabic for any locale that is neither English nor Turkish. The column
 * measurement and the ledger painting both go through these functions, so a changed label or
 * format alters the column widths as well as the drawn text.
 */
#include "views/reports/screens/statement/statement_texts.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_localizations.h"

namespace {

// Each of the three builders has to assign every field: one left out stays an empty string, which
// compiles and then shows as a blank label. A new field in StatementTexts therefore needs a line
// in all three.
StatementTexts english()
{
    StatementTexts t;
    t.accountStatement = QStringLiteral("Account Statement");
    t.detailedAccountStatement = QStringLiteral("Detailed Account Statement");
    t.accountNo = QStringLiteral("Account No.");
    t.customerName = QStringLiteral("Customer Name");
    t.supplierName = QStringLiteral("Supplier Name");
    t.currency = QStringLiteral("Currency");
    t.simple = QStringLiteral("Simple");
    t.detailed = QStringLiteral("Detailed");
    t.print = QStringLiteral("Print");
    t.pdfFile = QStringLiteral("PDF File");
    t.excelFile = QStringLiteral("Excel File");
    t.allTime = QStringLiteral("All time");
    t.today = QStringLiteral("Today");
    t.thisWeek = QStringLiteral("This Week");
    t.thisMonth = QStringLiteral("This Month");
    t.custom = QStringLiteral("Custom");
    t.timePeriod = QStringLiteral("Time Period");
    t.fromDate = QStringLiteral("From Date");
    t.toDate = QStringLiteral("To Date");
    t.openingBalance = QStringLiteral("Opening Balance");
    t.closingBalance = QStringLiteral("Closing Balance");
    t.noItemsFound = QStringLiteral("No items found");
    t.somethingWentWrong = QStringLiteral("Something went wrong");
    t.retry = QStringLiteral("Retry");
    // Column labels take part in the measurement: a label longer than the values below it widens
    // its column.
    t.entryNumber = QStringLiteral("Entry Number");
    t.date = QStringLiteral("Date");
    t.description = QStringLiteral("Description");
    t.note = QStringLiteral("Note");
    t.debit = QStringLiteral("Debit");
    t.credit = QStringLiteral("Credit");
    // Also the stem of the totals label, which totalsLabel turns into "Balance :".
    t.balance = QStringLiteral("Balance");
    t.itemDescription = QStringLiteral("Description");
    t.unit = QStringLiteral("Unit");
    t.quantity = QStringLiteral("Quantity");
    t.price = QStringLiteral("Price");
    t.amount = QStringLiteral("Amount");
    t.invoiceDetails = QStringLiteral("Invoice details");
    t.total = QStringLiteral("Total");
    t.discount = QStringLiteral("Discount");
    t.netAmount = QStringLiteral("Net amount");
    t.debitBalance = QStringLiteral("Debit balance");
    t.creditBalance = QStringLiteral("Credit balance");
    // The marks in braces are part of the text's contract and keep the same spelling in every
    // language; only the words around them are translated.
    t.page = QStringLiteral("Page {current} of {total}");
    t.exportFailed = QStringLiteral("Export failed: {error}");
    return t;
}

StatementTexts arabic()
{
    StatementTexts t;
    t.accountStatement = QStringLiteral("كشف حساب");
    t.detailedAccountStatement = QStringLiteral("كشف حساب مفصل");
    t.accountNo = QStringLiteral("رقم الحساب");
    t.customerName = QStringLiteral("اسم الزبون");
    t.supplierName = QStringLiteral("اسم المورد");
    t.currency = QStringLiteral("العملة");
    t.simple = QStringLiteral("بسيط");
    t.detailed = QStringLiteral("مفصل");
    t.print = QStringLiteral("طباعة");
    t.pdfFile = QStringLiteral("ملف PDF");
    t.excelFile = QStringLiteral("ملف Excel");
    t.allTime = QStringLiteral("كل الفترات");
    t.today = QStringLiteral("اليوم");
    t.thisWeek = QStringLiteral("هذا الأسبوع");
    t.thisMonth = QStringLiteral("هذا الشهر");
    t.custom = QStringLiteral("مخصص");
    t.timePeriod = QStringLiteral("الفترة الزمنية");
    t.fromDate = QStringLiteral("من تاريخ");
    t.toDate = QStringLiteral("إلى تاريخ");
    t.openingBalance = QStringLiteral("رصيد سابق");
    t.closingBalance = QStringLiteral("الرصيد الختامي");
    t.noItemsFound = QStringLiteral("لم يتم العثور على أصناف");
    t.somethingWentWrong = QStringLiteral("حدث خطأ ما");
    t.retry = QStringLiteral("إعادة المحاولة");
    t.entryNumber = QStringLiteral("رقم القيد");
    t.date = QStringLiteral("التاريخ");
    t.description = QStringLiteral("البيان");
    t.note = QStringLiteral("ملاحظة");
    t.debit = QStringLiteral("مدين");
    t.credit = QStringLiteral("دائن");
    // With the " :" of totalsLabel this is eight units long against six for the description label,
    // so here the totals label is the one measured for the description column.
    t.balance = QStringLiteral("الرصيد");
    t.itemDescription = QStringLiteral("الوصف");
    t.unit = QStringLiteral("وحدة");
    t.quantity = QStringLiteral("الكمية");
    t.price = QStringLiteral("السعر");
    t.amount = QStringLiteral("المبلغ");
    t.invoiceDetails = QStringLiteral("تفاصيل الفاتورة");
    t.total = QStringLiteral("الإجمالي");
    t.discount = QStringLiteral("الخصم");
    t.netAmount = QStringLiteral("المبلغ الصافي");
    t.debitBalance = QStringLiteral("رصيد مدين");
    t.creditBalance = QStringLiteral("رصيد دائن");
    // Both marks stay untranslated inside the Arabic sentence.
    t.page = QStringLiteral("صفحة {current} من {total}");
    t.exportFailed = QStringLiteral("فشل التصدير: {error}");
    return t;
}

StatementTexts turkish()
{
    StatementTexts t;
    t.accountStatement = QStringLiteral("Hesap Ekstresi");
    t.detailedAccountStatement = QStringLiteral("Detaylı Hesap Ekstresi");
    t.accountNo = QStringLiteral("Hesap No.");
    t.customerName = QStringLiteral("Müşteri Adı");
    t.supplierName = QStringLiteral("Tedarikçi Adı");
    t.currency = QStringLiteral("Para Birimi");
    t.simple = QStringLiteral("Basit");
    t.detailed = QStringLiteral("Detaylı");
    t.print = QStringLiteral("Yazdır");
    t.pdfFile = QStringLiteral("PDF Dosyası");
    t.excelFile = QStringLiteral("Excel Dosyası");
    t.allTime = QStringLiteral("Tüm zamanlar");
    t.today = QStringLiteral("Bugün");
    t.thisWeek = QStringLiteral("Bu Hafta");
    t.thisMonth = QStringLiteral("Bu Ay");
    t.custom = QStringLiteral("Özel");
    t.timePeriod = QStringLiteral("Zaman Aralığı");
    t.fromDate = QStringLiteral("Başlangıç Tarihi");
    t.toDate = QStringLiteral("Bitiş Tarihi");
    t.openingBalance = QStringLiteral("Açılış Bakiyesi");
    t.closingBalance = QStringLiteral("Kapanış Bakiyesi");
    t.noItemsFound = QStringLiteral("Ürün bulunamadı");
    t.somethingWentWrong = QStringLiteral("Bir şeyler ters gitti");
    t.retry = QStringLiteral("Tekrar Dene");
    t.entryNumber = QStringLiteral("Kayıt Numarası");
    t.date = QStringLiteral("Tarih");
    t.description = QStringLiteral("Açıklama");
    t.note = QStringLiteral("Not");
    t.debit = QStringLiteral("Borç");
    // As long as the balance label, six units each; the first of equals is kept, so this one is
    // measured for the money columns.
    t.credit = QStringLiteral("Alacak");
    t.balance = QStringLiteral("Bakiye");
    t.itemDescription = QStringLiteral("Açıklama");
    t.unit = QStringLiteral("Birim");
    t.quantity = QStringLiteral("Miktar");
    t.price = QStringLiteral("Fiyat");
    t.amount = QStringLiteral("Tutar");
    t.invoiceDetails = QStringLiteral("Fatura ayrıntıları");
    t.total = QStringLiteral("Toplam");
    t.discount = QStringLiteral("İndirim");
    t.netAmount = QStringLiteral("Net tutar");
    t.debitBalance = QStringLiteral("Borc bakiyesi");
    t.creditBalance = QStringLiteral("Alacak bakiyesi");
    // A slash stands between the numbers in place of a word, with the same two marks in the same
    // order as in the other tables.
    t.page = QStringLiteral("Sayfa {current} / {total}");
    t.exportFailed = QStringLiteral("Dışa aktarma başarısız: {error}");
    return t;
}

} // namespace

const StatementTexts &StatementTexts::of(const AppLocalizations &l10n)
{
    // Built on the first call, which the language makes safe across threads, and kept until the
    // program ends. The returned reference thus stays valid, but it keeps its language: after a
    // switch, callers have to ask again.
    static const StatementTexts ar = arabic(), en = english(), tr = turkish();
    const QString &locale = l10n.localeName();
    // A prefix test, so "en" and "en_US" both match; it is case-sensitive.
    if (locale.startsWith(QLatin1String("en")))
        return en;
    if (locale.startsWith(QLatin1String("tr")))
        return tr;
    // Reached by "ar" and equally by an unlisted language or an empty locale name.
    return ar;
}

// Capital MM is the month; lower-case mm would be minutes. dateLengthAtMost counts on ten
// characters for a four-digit year, so a longer format needs a new bound there. The extern
// declaration in the header is what gives this constant and the next one linkage outside this
// file.
const QString statementDateFormat = QStringLiteral("dd/MM/yyyy");
// Three UTF-16 units: a surrogate pair and the space. The space makes the sign a word of its own
// without a strong letter, so it does not sway statementTextDirection.
const QString statementCardSign = QStringLiteral("💳 ");

QString statementDate(const QDateTime &date)
{
    // The day is taken in the time zone the value itself carries; nothing is converted here.
    return date.isValid() ? date.date().toString(statementDateFormat) : QStringLiteral("-");
}

// The dereferenced value selects the plain QDateTime overload, so an empty optional and an invalid
// date both end as "-".
QString statementDate(const std::optional<QDateTime> &date)
{
    return date ? statementDate(*date) : QStringLiteral("-");
}

// moneyLengthAtMost relies on this form. 1234567.5 becomes "1234567.50", ten units, which is
// exactly its bound; grouping signs would make the text longer than the bound, and the measurement
// could then skip the longest amount.
QString statementMoney(double amount)
{
    return CurrencyHelper::formatAmount(amount, false, false);
}
