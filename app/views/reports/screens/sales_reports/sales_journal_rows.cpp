/*
 * Turns sales journal entries into the texts of the report: headers, cells, desktop table rows,
 * invoices and export rows. salesJournalColumns and salesJournalCells form a pair, because a cell
 * is matched to its header by position alone; both must get the same showCost and keep the same
 * order. Line entries and summary entries fill the same columns in different ways, and a summary
 * closes the lines that stand before it. The table source and the export both go through
 * salesJournalCells, so they agree on each text except the shortened invoice number. Money and
 * payment method texts come from callables that the caller passes in.
 */
#include "views/reports/screens/sales_reports/sales_journal_rows.h"
#include "core/utils/display_number.h"

#include "core/styles/colors_manager.h"
#include "core/utils/model_utils.h"
#include "core/utils/quantity_formatter.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/report_column_utils.h"

#include <QHash>
#include <QLocale>
#include <QVariantMap>

namespace {

QString T(AppLanguage l, QStringView ar, QStringView en, QStringView tr)
{
    return SalesPeriodReportParts::text(l, ar, en, tr);
}

// The header doubles as the key by which the table source finds the invoice column, so the header
// list and that search both take their text from here.
QString invoiceColumn(AppLanguage l)
{
    return T(l, u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası");
}

// The day and time patterns of a locale, made the first time it is met. The texts are built from the
// C locale whatever the locale is, so the digits stay Western in every language.
struct JournalDateFormats {
    QString day;
    QString time;
};

const JournalDateFormats &_journalDateFormats(const QString &localeName)
{
    static QHash<QString, JournalDateFormats> cache;
    auto it = cache.find(localeName);
    if (it == cache.end())
        it = cache.insert(localeName, JournalDateFormats{QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm")});
    return it.value();
}

} // namespace

QString salesJournalTimeText(const std::optional<QDateTime> &at, const QString &pattern)
{
    // An absent time and a present but invalid one give the same dash; formatting an invalid
    // QDateTime would give an empty text instead.
    if (!at || !at->isValid())
        return QStringLiteral("-");
    return QLocale::c().toString(*at, pattern);
}

QString salesJournalOrDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QStringList salesJournalColumns(AppLanguage l, bool showCost)
{
    QStringList columns{T(l, u"التاريخ", u"Date", u"Tarih"),
                        T(l, u"الساعة", u"Hour", u"Saat"),
                        invoiceColumn(l),
                        T(l, u"الباركود", u"Barcode", u"Barkod"),
                        T(l, u"اسم الصنف", u"Item Name", u"Ürün Adı"),
                        T(l, u"الكمية", u"Quantity", u"Miktar")};
    // The cost column goes in between quantity and value, so the columns after it move by one:
    // Value stands at index 6 without the cost and at index 7 with it.
    if (showCost)
        columns << T(l, u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı");
    columns << T(l, u"القيمة", u"Value", u"Değer") << T(l, u"قيمة المردود", u"Returned value", u"İade edilen tutar")
            << T(l, u"دفعات", u"Payments", u"Ödemeler") << T(l, u"مبلغ الخصم", u"Discount Amount", u"İndirim Tutarı")
            << T(l, u"طريقة الدفع", u"Payment Method", u"Ödeme Yöntemi") << T(l, u"اسم الزبون", u"Customer Name", u"Müşteri Adı")
            << T(l, u"اسم الموظف", u"Employee Name", u"Çalışan Adı");
    return columns;
}

QString salesJournalTotalLabel(AppLanguage l, int count, bool isReturn)
{
    const QString label = isReturn ? T(l, u"إجمالي المردود", u"Return total", u"İade toplamı")
                                   : T(l, u"إجمالي الفاتورة", u"Total invoice", u"Toplam Fatura");
    return label + QStringLiteral(" · ") + QString::number(count);
}

// Builds the cells in three runs: date, time and invoice number, then a middle that differs for a
// line and a summary, then the two names. Both middles must append the same number of cells, 8
// without the cost and 9 with it, which gives 13 or 14 in all, as many as salesJournalColumns has
// headers.
QStringList salesJournalCells(const SalesJournalEntry &e, AppLanguage l, const SalesMoneyFormat &money,
                              const SalesPaymentMethodFormat &paymentMethod, bool showCost)
{
    const SalesMovementRowModel &r = e.row;
    const JournalDateFormats &formats = _journalDateFormats(QLocale().name());
    const std::optional<double> returned = e.returnedValue();
    // An entry without a returned value leaves its cell empty, while a returned value of zero
    // still goes through the money format.
    const QString returnedText = returned ? money(*returned) : QString();
    QStringList cells{salesJournalTimeText(r.orderDate, formats.day), salesJournalTimeText(r.orderDate, formats.time), DisplayNumber::ofRecord(r.invoiceNo, r.invoiceNumber)};
    if (const std::optional<SalesMovementLineModel> &line = e.line) {
        // The breakdown into packs, strips and pills comes first; the plain total quantity is used
        // only when that breakdown gives no text.
        QString quantity = formatPackBreakdown(line->packsQuantity, line->pillsQuantity, line->stripsQuantity);
        if (quantity.isEmpty())
            quantity = formatQty(line->totalQuantity);
        cells << line->barCode << salesJournalOrDash(line->productName) << quantity;
        if (showCost)
            cells << money(line->costPrice);
        // The three empty texts hold the places of payments, discount and payment method, which
        // are filled on the summary. Without them the customer's name would slide under Payments.
        cells << money(line->salePrice) << returnedText << QString() << QString() << QString();
    } else {
        // A summary has no product of its own: its total label takes the item name's place, with
        // the barcode and the quantity left empty on either side.
        cells << QString() << salesJournalTotalLabel(l, e.lineCount, r.isReturn) << QString();
        if (showCost)
            cells << money(r.costPrice);
        cells << money(r.totalInvoice) << returnedText << money(r.paidAmount) << money(r.discount) << paymentMethod(r.paymentType);
    }
    cells << salesJournalOrDash(r.customerName) << salesJournalOrDash(r.employeeName);
    return cells;
}

// The source returned owns copies of what it needs (headers, entries and both formats), so its
// rows can be made long after this call has returned. Rows of a filled journal must be asked for
// with an index from 0 to count - 1, as the entry is read without a range check of its own.
TableRowSource salesJournalTableSource(AppLanguage l, QList<SalesJournalEntry> journal, SalesMoneyFormat money,
                                       SalesPaymentMethodFormat paymentMethod, bool showCost)
{
    const QStringList columns = salesJournalColumns(l, showCost);
    if (journal.isEmpty()) {
        return {1, [columns](int) {
                    TableRow row;
                    for (const QString &c : columns)
                        row.append(QVariantMap{{QStringLiteral("label"), c}, {QStringLiteral("value"), QStringLiteral("-")}});
                    return row;
                }};
    }
    // Searched once here instead of for each row drawn; the invoice number is the third header, so
    // this is 2 with or without the cost.
    const int invoiceAt = int(columns.indexOf(invoiceColumn(l)));
    // Taken before the journal is moved into the lambda below, after which the parameter's content
    // can't be relied on.
    const int count = int(journal.size());
    return {count, [columns, invoiceAt, l, journal = std::move(journal), money = std::move(money),
                    paymentMethod = std::move(paymentMethod), showCost](int i) {
                const SalesJournalEntry &e = journal.at(i);
                const QStringList cells = salesJournalCells(e, l, money, paymentMethod, showCost);
                const QString label = QStringLiteral("label");
                const QString value = QStringLiteral("value");
                TableRow row;
                row.reserve(columns.size());
                for (int c = 0; c < columns.size(); ++c) {
                    QVariantMap cell{{label, columns.at(c)}, {value, cells.value(c)}};
                    if (c == invoiceAt) {
                        cell[value] = truncateChars(cells.value(c));
                        cell[QStringLiteral("tooltip")] = cells.value(c);
                    }
                    row.append(cell);
                }
                // The tint of the whole row travels in its first cell's map. A return's summary
                // gets the red tint and its lines the light pink, so the total stands out from the
                // items.
                if (e.row.isReturn && !row.isEmpty())
                    row[0][QStringLiteral("rowTint")] = e.isSummary() ? ColorsManager::redTint() : ColorsManager::lightPink();
                return row;
            }};
}

// Runs the lazy source from first to last and keeps the rows, so the cost grows with the whole
// journal. An empty journal gives one row here too, the source's placeholder.
TableRows salesJournalTableData(AppLanguage l, const QList<SalesJournalEntry> &journal, const SalesMoneyFormat &money,
                                const SalesPaymentMethodFormat &paymentMethod, bool showCost)
{
    const TableRowSource source = salesJournalTableSource(l, journal, money, paymentMethod, showCost);
    TableRows rows;
    rows.reserve(source.count);
    for (int i = 0; i < source.count; ++i)
        rows.append(source.row(i));
    return rows;
}

// Collects lines until a summary closes them. The entries line, line, summary, summary give two
// invoices, the first with two items and the second with none. Lines that no summary follows join
// no invoice.
QList<SalesJournalInvoice> salesJournalInvoices(const QList<SalesJournalEntry> &journal)
{
    QList<SalesJournalInvoice> invoices;
    QList<SalesJournalEntry> items;
    for (const SalesJournalEntry &e : journal) {
        if (!e.isSummary()) {
            items.append(e);
            continue;
        }
        invoices.append(SalesJournalInvoice{items, e});
        items.clear();
    }
    return invoices;
}

SalesJournalExportData salesJournalExport(AppLanguage l, const QList<SalesJournalEntry> &journal, const SalesMoneyFormat &money,
                                          const SalesPaymentMethodFormat &paymentMethod, const QStringList &selectedColumns,
                                          bool showCost)
{
    QList<QStringList> rows;
    SalesJournalExportData out;
    rows.reserve(journal.size());
    for (const SalesJournalEntry &e : journal) {
        // The three lists grow together, so index i is the same entry in the rows, the emphasis
        // and the tint. The rows are made with every column, since the cut below compares them
        // with the full header list.
        rows.append(salesJournalCells(e, l, money, paymentMethod, showCost));
        out.emphasized.append(e.isSummary());
        out.tinted.append(e.row.isReturn);
    }
    const QPair<QStringList, QList<QStringList>> cut =
        ReportColumnUtils::filterExportData(salesJournalColumns(l, showCost), rows, selectedColumns);
    out.headers = cut.first;
    out.rows = cut.second;
    return out;
}
