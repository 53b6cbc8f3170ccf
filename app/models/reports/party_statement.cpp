/*
 * Turns the raw statement of a customer or supplier into the one that is shown. Both kinds go
 * through one builder, which copies the account figures, makes the descriptions readable and
 * converts each invoice line with a function chosen for that kind. The unit words are picked once
 * from the locale and passed to the line converters. Totals and balances are taken as delivered,
 * not worked out again from the rows.
 */
#include "models/reports/party_statement.h"

#include "core/helper/transaction_description_helper.h"
#include "core/localization/app_localizations.h"
#include "core/utils/quantity_formatter.h"

namespace {

// The unit words of a language and the suffixes of a pack breakdown, made once per statement.
struct UnitLabels {
    QString box;
    QString strip;
    QString pill;
    QString unit;
    bool arabic = false;
    QString stripSuffix; // " " + strip
    QString pillSuffix;  // " " + pill

    // Members are initialised in the order they are declared, so strip and pill must stay declared
    // above the suffixes that are built from them.
    UnitLabels(const char16_t *b, const char16_t *s, const char16_t *p, const char16_t *u, bool ar)
        : box(QString::fromUtf16(b)), strip(QString::fromUtf16(s)), pill(QString::fromUtf16(p)), unit(QString::fromUtf16(u)),
          arabic(ar), stripSuffix(QLatin1Char(' ') + strip), pillSuffix(QLatin1Char(' ') + pill)
    {
    }
};

// The prefix test lets "ar_EG" match as well as "ar"; any locale that is neither Arabic nor
// Turkish gets the English words. The tables are static, so the returned reference stays valid
// after the call.
const UnitLabels &unitLabels(const AppLocalizations &l10n)
{
    static const UnitLabels en{u"Box", u"Strip", u"Pill", u"Unit", false};
    static const UnitLabels ar{u"علبة", u"شريط", u"حبة", u"وحدة", true};
    static const UnitLabels tr{u"Kutu", u"Serit", u"Tablet", u"Birim", false};
    const QString &locale = l10n.localeName();
    if (locale.startsWith(QLatin1String("ar")))
        return ar;
    if (locale.startsWith(QLatin1String("tr")))
        return tr;
    return en;
}

QString dashWhenEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The dash is applied last, because cleaning or localizing may leave nothing; this is what keeps a
// row's description from ever being empty.
QString describe(const QString &raw)
{
    return dashWhenEmpty(TransactionDescriptionHelper::localize(TransactionDescriptionHelper::clean(raw)));
}

// The unit is the largest one the line uses: 2 packs and 3 strips are labelled with the box word,
// while the breakdown text covers all three quantities. A line with none of them gets the general
// unit word and the quantity "0".
PartyStatementItem customerItem(const GeneralCustomerInvoiceItemModel &item, const UnitLabels &labels)
{
    const QString *unit = &labels.unit;
    if (item.packsQuantity != 0)
        unit = &labels.box;
    else if (item.stripsQuantity != 0)
        unit = &labels.strip;
    else if (item.pillsQuantity != 0)
        unit = &labels.pill;
    // formatPackBreakdown takes pills before strips, yet the strip suffix before the pill suffix.
    // For Arabic its default texts are used.
    const QString breakdown =
        labels.arabic ? formatPackBreakdown(item.packsQuantity, item.pillsQuantity, item.stripsQuantity)
                      : formatPackBreakdown(item.packsQuantity, item.pillsQuantity, item.stripsQuantity, QString(),
                                            labels.stripSuffix, labels.pillSuffix);
    return {dashWhenEmpty(item.itemName), *unit, breakdown.isEmpty() ? QStringLiteral("0") : breakdown, item.unitPrice,
            item.lineAmount, item.discount};
}

// A unit price of 0 falls back to the cost price: quantity 3 at cost 4.5 gives a total of 13.5.
// The discount is carried beside the total and not taken off it, since itemsNet() subtracts it.
PartyStatementItem supplierItem(const GeneralSupplierInvoiceItemModel &item, const UnitLabels &labels)
{
    const double price = item.unitPrice == 0 ? item.costPrice : item.unitPrice;
    return {dashWhenEmpty(item.itemName), labels.unit, formatQty(item.quantity), price, item.quantity * price, item.discount};
}

// Data needs the fields of StatementDataModel, and convert must accept its line type and return a
// PartyStatementItem.
template <typename Data, typename Convert>
PartyStatement build(PartyStatementKind kind, const Data &data, Convert convert)
{
    PartyStatement statement = PartyStatement::empty(kind);
    statement.accountName = data.accountName;
    statement.accountNumber = data.accountNumber;
    statement.openingBalance = data.openingBalance;
    statement.totalDebit = data.totalDebit;
    statement.totalCredit = data.totalCredit;
    statement.closingBalance = data.closingBalance;
    statement.rows.reserve(data.rows.size());
    for (const auto &raw : data.rows) {
        // The braces fill PartyStatementRow by position, so their order must follow the field
        // order; the items start empty and are appended below.
        PartyStatementRow row{raw.date, describe(raw.description), raw.debit, raw.credit, raw.running, raw.isVisa, raw.note, {}};
        row.items.reserve(raw.items.size());
        for (const auto &item : raw.items)
            row.items.append(convert(item));
        statement.hasNotes = statement.hasNotes || !row.note.isEmpty();
        statement.rows.append(std::move(row));
    }
    return statement;
}

} // namespace

QString partyStatementKindName(PartyStatementKind kind)
{
    return kind == PartyStatementKind::supplier ? QStringLiteral("PartyStatementKind.supplier")
                                                : QStringLiteral("PartyStatementKind.customer");
}

double PartyStatementRow::itemsTotal() const
{
    double sum = 0;
    for (const PartyStatementItem &item : items)
        sum += item.total;
    return sum;
}

double PartyStatementRow::itemsDiscount() const
{
    double sum = 0;
    for (const PartyStatementItem &item : items)
        sum += item.discount;
    return sum;
}

PartyStatement PartyStatement::fromCustomer(const CustomerStatementData &data, const AppLocalizations &l10n)
{
    const UnitLabels &labels = unitLabels(l10n);
    return build(PartyStatementKind::customer, data,
                 [&labels](const GeneralCustomerInvoiceItemModel &item) { return customerItem(item, labels); });
}

PartyStatement PartyStatement::fromSupplier(const SupplierStatementData &data, const AppLocalizations &l10n)
{
    const UnitLabels &labels = unitLabels(l10n);
    return build(PartyStatementKind::supplier, data,
                 [&labels](const GeneralSupplierInvoiceItemModel &item) { return supplierItem(item, labels); });
}

PartyStatement PartyStatement::empty(PartyStatementKind kind)
{
    PartyStatement statement;
    statement.kind = kind;
    return statement;
}

// A party without movements but with an opening balance still has something to show, so it does
// not count as empty.
bool PartyStatement::isEmpty() const
{
    // NaN compares unequal to 0, so a NaN balance is not empty.
    return rows.isEmpty() && openingBalance == 0 && closingBalance == 0;
}
