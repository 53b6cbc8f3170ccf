/*
 * Translates supplier ledger kinds to and from their row texts, places dates in a window of whole
 * local days, and settles ledger rows against payments. SupplierSettlement::compute reads the rows
 * once, summing payments whatever their date and purchases less returns by their place in the
 * window. Payments then cover the balance from before the window first, and only the rest is
 * applied to the window. The outstanding amounts are subtractions from that result.
 */
#include "core/utils/supplier_settlement.h"

#include "core/utils/row_values.h"

#include <algorithm>
#include <cmath>

QString supplierLedgerKindText(SupplierLedgerKind kind)
{
    switch (kind) {
    case SupplierLedgerKind::purchase:
        return QStringLiteral("purchase");
    case SupplierLedgerKind::purchaseReturn:
        return QStringLiteral("purchase_return");
    case SupplierLedgerKind::payment:
        return QStringLiteral("payment");
    case SupplierLedgerKind::paymentRefund:
        return QStringLiteral("payment_refund");
    }
    return {};
}

std::optional<SupplierLedgerKind> supplierLedgerKindOf(const QString &text)
{
    // Goes through the forward mapping, so each text is spelled in one place. The match is exact,
    // and a kind absent from this list gives nullopt, which makes compute skip its rows.
    for (auto kind : {SupplierLedgerKind::purchase, SupplierLedgerKind::purchaseReturn, SupplierLedgerKind::payment,
                      SupplierLedgerKind::paymentRefund}) {
        if (supplierLedgerKindText(kind) == text)
            return kind;
    }
    return std::nullopt;
}

double SupplierSettlement::_clean(double amount) { return std::fabs(amount) < 0.005 ? 0.0 : amount; }

static QDateTime localMidnight(const QDate &day)
{
    // A day that starts inside a daylight-saving gap starts at its first valid moment.
    return day.startOfDay(Qt::LocalTime);
}

SupplierWindow::SupplierWindow(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to)
{
    // An absent or invalid date leaves its side of the window open.
    if (from && from->isValid())
        start_ = localMidnight(from->toLocalTime().date());
    // The end is exclusive: a to of 10 March 15:00 becomes 11 March 00:00, so all of 10 March is
    // inside.
    if (to && to->isValid())
        end_ = localMidnight(to->toLocalTime().date().addDays(1));
}

SupplierWindowPlace SupplierWindow::place(const QVariant &date) const
{
    const auto at = RowValues::parseIsoLocalValue(date);
    // A date that can't be parsed counts as before when there is a start, and as inside when there
    // is none, even if an end is set.
    if (start_ && (!at || *at < *start_))
        return SupplierWindowPlace::before;
    if (end_ && at && !(*at < *end_))
        return SupplierWindowPlace::after;
    return SupplierWindowPlace::inside;
}

double SupplierSettlement::outstanding() const { return _clean(windowPurchases - appliedPayments); }
double SupplierSettlement::soldOutstanding() const { return _clean(soldValue - appliedPayments); }

SupplierSettlement SupplierSettlement::compute(const QList<QVariantMap> &ledgerRows, const std::optional<QDateTime> &from,
                                               const std::optional<QDateTime> &to, double soldValue)
{
    const SupplierWindow window(from, to);
    double payments = 0, before = 0, inside = 0;
    for (const QVariantMap &row : ledgerRows) {
        const auto kind = supplierLedgerKindOf(RowValues::toText(row.value(QStringLiteral("kind"))));
        if (!kind)
            continue;
        const double v = RowValues::toDouble(row.value(QStringLiteral("amount")))
                         + RowValues::toDouble(row.value(QStringLiteral("discount")));
        if (*kind == SupplierLedgerKind::payment) {
            // No window check here: a payment of any date helps to pay off the oldest purchases
            // first.
            payments += v;
            continue;
        }
        if (*kind == SupplierLedgerKind::paymentRefund) {
            payments -= v;
            continue;
        }
        // Returns lower the balance of the period they fall in, so before and inside can both
        // become negative.
        const double signedValue = *kind == SupplierLedgerKind::purchase ? v : -v;
        switch (window.place(row.value(QStringLiteral("created_at")))) {
        case SupplierWindowPlace::before:
            before += signedValue;
            break;
        case SupplierWindowPlace::inside:
            inside += signedValue;
            break;
        case SupplierWindowPlace::after:
            break;
        }
    }
    double applied = payments;
    // With 300 from before, 150 inside and payments of 400, 100 is applied and 50 stays
    // outstanding; payments of 500 leave 200, capped at 150. A negative earlier balance counts as
    // 0 and adds nothing to the payments. Without dates there is no cap, so an overpayment shows
    // as a negative outstanding amount.
    if (from || to)
        applied = std::min(std::max(payments - std::max(before, 0.0), 0.0), std::max(inside, 0.0));
    SupplierSettlement s;
    s.windowPurchases = _clean(inside);
    s.appliedPayments = _clean(applied);
    s.soldValue = soldValue;
    return s;
}
