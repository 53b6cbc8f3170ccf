/*
 * Turns query rows into the records of the items movement report. The shared readers are templates
 * over the row type, so a map and a grid row go through the same column names and conversions and
 * give equal records. What differs between the two is how a movement's time is parsed, so the
 * callers do that first and pass the result in.
 */
#include "models/reports/item_movement_report_models.h"

#include "core/utils/clock.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

namespace {
double number(const QVariantMap &row, const QString &column)
{
    return ModelUtils::parseDouble(row.value(column));
}
QString text(const QVariantMap &row, const QString &column)
{
    return RowValues::toText(row.value(column));
}
// M can be any type with the fields of ItemMovementTotals, and Row any type whose value() takes a
// column name. A column added here reaches both the summaries and the cards.
template <typename M, typename Row>
M totalsOf(const Row &row)
{
    M m;
    m.productId = RowValues::toText(row.value(QStringLiteral("product_id")));
    m.productName = RowValues::toText(row.value(QStringLiteral("product_name")));
    m.totalIncoming = ModelUtils::parseDouble(row.value(QStringLiteral("total_incoming")));
    m.totalOutgoing = ModelUtils::parseDouble(row.value(QStringLiteral("total_outgoing")));
    m.balance = ModelUtils::parseDouble(row.value(QStringLiteral("balance")));
    return m;
}
// The row has one quantity, and its type decides the side it lands on: type "Out" with quantity 5
// gives outgoing 5 and incoming 0. The comparison ignores case, and a type that is neither "in"
// nor "out" leaves both sides 0 while the balance is still read.
template <typename Row>
ItemMovementReportModel movementOf(const Row &row, std::optional<QDateTime> createdAt)
{
    ItemMovementReportModel m;
    // Now is asked only for a row without a readable time (it is a local-time conversion).
    m.createdAt = createdAt ? *std::move(createdAt) : Clock::now();
    const QString type = RowValues::toText(row.value(QStringLiteral("type"))).toLower();
    const double quantity = ModelUtils::parseDouble(row.value(QStringLiteral("quantity")));
    m.incomingQuantity = type == QLatin1String("in") ? quantity : 0;
    m.outgoingQuantity = type == QLatin1String("out") ? quantity : 0;
    m.productName = RowValues::toText(row.value(QStringLiteral("product_name")));
    m.balance = ModelUtils::parseDouble(row.value(QStringLiteral("balance")));
    return m;
}
} // namespace

ItemMovementReportModel ItemMovementReportModel::fromMap(const QVariantMap &row)
{
    return movementOf(row, ModelUtils::parseDate(row.value(QStringLiteral("created_at"))));
}

// The caller keeps one `times` for all the rows of a read, so what it has worked out for one row
// can serve the next.
ItemMovementReportModel ItemMovementReportModel::fromGridRow(const GridRow &row, LocalDateTimes &times)
{
    return movementOf(row, ModelUtils::parseDate(row.value(QStringLiteral("created_at")), times));
}

ItemMovementSummaryModel ItemMovementSummaryModel::fromMap(const QVariantMap &row)
{
    return totalsOf<ItemMovementSummaryModel>(row);
}

ItemMovementSummaryModel ItemMovementSummaryModel::fromGridRow(const GridRow &row)
{
    return totalsOf<ItemMovementSummaryModel>(row);
}

ItemMovementCardModel ItemMovementCardModel::fromMap(const QVariantMap &row)
{
    return totalsOf<ItemMovementCardModel>(row);
}

// Unlike a movement record, a ledger line without a readable date keeps it absent instead of
// taking the present time. invoiceNo is not read from the row and stays empty here.
ItemMovementTransactionDetailModel ItemMovementTransactionDetailModel::fromMap(const QVariantMap &row)
{
    ItemMovementTransactionDetailModel m;
    m.transactionId = text(row, QStringLiteral("transaction_id"));
    m.productId = text(row, QStringLiteral("product_id"));
    m.productName = text(row, QStringLiteral("product_name"));
    m.transactionKind = text(row, QStringLiteral("transaction_kind"));
    m.transactionDate = ModelUtils::parseDate(row.value(QStringLiteral("transaction_date")));
    m.invoiceNumber = text(row, QStringLiteral("invoice_number"));
    m.quantity = number(row, QStringLiteral("quantity"));
    m.bonusQuantity = number(row, QStringLiteral("bonus_quantity"));
    m.unitPrice = number(row, QStringLiteral("unit_price"));
    m.totalAmount = number(row, QStringLiteral("total_amount"));
    m.discount = number(row, QStringLiteral("discount"));
    m.customerName = text(row, QStringLiteral("customer_name"));
    m.employeeName = text(row, QStringLiteral("employee_name"));
    return m;
}
