/*
 * Splits the difference between a supplier's purchases and invoices into signed parts that can be
 * listed line by line. compute sums the request and ledger rows that fall in the day window as
 * doubles, then rounds each sum to whole cents. signedCents derives each share from those stored
 * figures on demand, with the last part taking what the others don't explain, and visibleParts
 * drops the zero shares. The text functions supply the matching labels and definitions in the
 * active language.
 */
#include "core/utils/supplier_purchase_gap.h"

#include "core/localization/app_language.h"
#include "core/utils/row_values.h"
#include "core/utils/supplier_settlement.h"

#include <QSet>

#include <cmath>

// Rounds to the nearest cent, halves away from zero: 10.125 gives 1013. A plain cast would
// truncate, and 0.29 * 100, which comes out just under 29 in binary, would lose a cent.
static qint64 toCents(double value) { return static_cast<qint64>(std::llround(value * 100.0)); }

qint64 SupplierPurchaseGap::signedCents(SupplierPurchaseGapPart part) const
{
    // The signs follow from invoices = purchases - discounts + tax - returns + opening and other.
    // With purchases 1000, discounts 50, tax 80 and returns 100, invoices are 930 and the gap of
    // 70 is 50 - 80 + 100.
    switch (part) {
    case SupplierPurchaseGapPart::invoiceDiscount:
        return invoiceDiscountCents;
    case SupplierPurchaseGapPart::tax:
        return -taxCents;
    case SupplierPurchaseGapPart::returns:
        return returnsCents;
    case SupplierPurchaseGapPart::openingAndOther:
        return -openingAndOtherCents;
    case SupplierPurchaseGapPart::other:
        // This is the gap minus the other four signed shares, which is what makes the sum exact.
        // In cents, purchases 100000, invoices 92990, discounts 5000, tax 8000 and returns 10000
        // leave 10 here. A change to another part's sign must be mirrored in this line.
        return purchasesCents + taxCents + openingAndOtherCents - invoicesCents - invoiceDiscountCents - returnsCents;
    }
    return 0;
}

QList<SupplierPurchaseGapPart> SupplierPurchaseGap::visibleParts() const
{
    QList<SupplierPurchaseGapPart> parts;
    for (auto part : {SupplierPurchaseGapPart::invoiceDiscount, SupplierPurchaseGapPart::tax,
                      SupplierPurchaseGapPart::returns, SupplierPurchaseGapPart::openingAndOther,
                      SupplierPurchaseGapPart::other}) {
        // Shares of opposite sign can cancel, so parts may be listed even when the gap is 0, for
        // example a discount of 500 against a tax of 500.
        if (signedCents(part) != 0)
            parts.append(part);
    }
    return parts;
}

SupplierPurchaseGap SupplierPurchaseGap::compute(const std::optional<QDateTime> &from, const QList<QVariantMap> &ledgerRows,
                                                 const QList<QVariantMap> &requestRows, const std::optional<QDateTime> &to,
                                                 double invoices, double purchases)
{
    const SupplierWindow window(from, to);
    const QString kSec = QStringLiteral("sec");
    const QString kKind = QStringLiteral("kind");
    const QString kCreated = QStringLiteral("created_at");

    // Collected from every purchase and void request before any window check, so a ledger row
    // matched by a request dated outside the window is still recognised. Void requests count only
    // for this matching and add nothing to the sums below. An empty sec is left out, as it would
    // otherwise match unrelated ledger rows that have none.
    QSet<QString> requestSeconds;
    for (const QVariantMap &row : requestRows) {
        const QString kind = RowValues::toText(row.value(kKind));
        const QString sec = RowValues::toText(row.value(kSec));
        if ((kind == QLatin1String("purchase") || kind == QLatin1String("void")) && !sec.isEmpty())
            requestSeconds.insert(sec);
    }

    double discounts = 0, tax = 0, returns = 0, openingAndOther = 0;
    for (const QVariantMap &row : requestRows) {
        // Requests and ledger rows go through the same window, so both sides of the split cover
        // the same days.
        if (window.place(row.value(kCreated)) != SupplierWindowPlace::inside)
            continue;
        const QString kind = RowValues::toText(row.value(kKind));
        if (kind == QLatin1String("purchase")) {
            discounts += RowValues::toDouble(row.value(QStringLiteral("discount")));
            tax += RowValues::toDouble(row.value(QStringLiteral("tax")));
        } else if (kind == QLatin1String("return")) {
            returns += RowValues::toDouble(row.value(QStringLiteral("total")));
        }
    }
    for (const QVariantMap &row : ledgerRows) {
        // Ledger rows of other kinds, such as payments and purchase returns, add nothing; returns
        // are taken from the request rows above.
        if (RowValues::toText(row.value(kKind)) != QLatin1String("purchase"))
            continue;
        if (window.place(row.value(kCreated)) != SupplierWindowPlace::inside)
            continue;
        // A ledger purchase that shares its sec with a request is already explained by that
        // request's discount and tax. Counting it here too would put a whole invoice under opening
        // and other.
        if (requestSeconds.contains(RowValues::toText(row.value(kSec))))
            continue;
        // The discount is added back to the amount, as SupplierSettlement::compute does: amount 90
        // with discount 10 counts as 100.
        openingAndOther += RowValues::toDouble(row.value(QStringLiteral("amount")))
                           + RowValues::toDouble(row.value(QStringLiteral("discount")));
    }

    SupplierPurchaseGap gap;
    // Rounding comes after summing, so fractions of a cent in single rows accumulate: three rows
    // of 0.004 make 0.012, which is 1 cent, not 0.
    gap.purchasesCents = toCents(purchases);
    gap.invoicesCents = toCents(invoices);
    gap.invoiceDiscountCents = toCents(discounts);
    gap.taxCents = toCents(tax);
    gap.returnsCents = toCents(returns);
    gap.openingAndOtherCents = toCents(openingAndOther);
    return gap;
}

QString SupplierPurchaseGapTexts::title() { return tx(u"الفرق عن المشتريات", u"Difference from purchases", u"Alımlardan fark"); }

QString SupplierPurchaseGapTexts::purchasesDefinition()
{
    return tx(u"المشتريات = قيمة البضاعة المستلمة بتكلفتها بعد خصم الصنف، قبل خصم الفاتورة والضريبة، دون طرح المردودات",
              u"Purchases = the value of the goods received at their cost after the item discount, before the invoice "
              u"discount and tax, without subtracting returns",
              u"Alımlar = teslim alınan malların ürün indiriminden sonraki maliyetle değeri; fatura indirimi ve "
              u"vergiden önce, iadeler düşülmeden");
}

QString SupplierPurchaseGapTexts::invoicesDefinition()
{
    return tx(u"الفواتير = صافي فواتير المورد كما في كشف الحساب (بعد الخصم ومع الضريبة، ناقص مردود الشراء)",
              u"Invoices = the supplier's net invoices as on the statement (after the discount and with tax, less "
              u"purchase returns)",
              u"Faturalar = tedarikçinin hesap ekstresindeki net faturaları (indirimden sonra, vergi dahil, alım "
              u"iadeleri düşülmüş)");
}

QString SupplierPurchaseGapTexts::partLabel(SupplierPurchaseGapPart part)
{
    switch (part) {
    case SupplierPurchaseGapPart::invoiceDiscount:
        return tx(u"خصم الفواتير", u"Invoice discounts", u"Fatura indirimleri");
    case SupplierPurchaseGapPart::tax:
        return tx(u"الضريبة", u"Tax", u"Vergi");
    case SupplierPurchaseGapPart::returns:
        return tx(u"مردودات للمورد", u"Returns to the supplier", u"Tedarikçiye iadeler");
    case SupplierPurchaseGapPart::openingAndOther:
        return tx(u"أرصدة افتتاحية وقيود أخرى", u"Opening balances and other entries",
                  u"Açılış bakiyeleri ve diğer kayıtlar");
    case SupplierPurchaseGapPart::other:
        return tx(u"فروقات أخرى", u"Other differences", u"Diğer farklar");
    }
    return {};
}

QString SupplierPurchaseGapTexts::totalLabel() { return tx(u"إجمالي الفرق", u"Total difference", u"Toplam fark"); }

