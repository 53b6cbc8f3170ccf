/*
 * Turns query rows into the invoices, lines, summary, payment totals and chart points of the sales
 * movement report, and nets returns against sales. Invoices and lines are read by templates that
 * take a row map or a grid row, so both sources fill the same fields from the same column names.
 * The netting functions keep a list in order of first appearance beside a hash from key to list
 * position, which gives a stable order and a quick lookup.
 */
#include "models/reports/sales_movement_report_data_model.h"

#include "core/utils/grid_row.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

#include <QHash>

namespace {
// The row's value of the column named by the literal, without making a text of the name (thousands
// of rows are read at a time). A row is a row map or a grid's row.
template <typename Row, qsizetype N>
QVariant valueOf(const Row &row, const char16_t (&key)[N])
{
    // The string borrows the characters of the literal, which live as long as the program. N
    // counts the closing zero, hence N - 1: u"label" has N = 6 and gives 5 characters.
    return row.value(QString::fromRawData(reinterpret_cast<const QChar *>(key), N - 1));
}
template <typename Row, qsizetype N>
QString text(const Row &row, const char16_t (&key)[N])
{
    return RowValues::toText(valueOf(row, key));
}
template <typename Row, qsizetype N>
double real(const Row &row, const char16_t (&key)[N])
{
    return ModelUtils::parseDouble(valueOf(row, key));
}

// The order's time is read by `date` (ModelUtils::parseDate, with or without the days' offsets).
template <typename Row, typename Date>
SalesMovementRowModel invoiceRowOf(const Row &row, Date date)
{
    SalesMovementRowModel m;
    m.invoiceNumber = text(row, u"invoice_number");
    m.itemName = text(row, u"item_name");
    m.costPrice = real(row, u"cost_price");
    m.employeeName = text(row, u"employee_name");
    m.customerName = text(row, u"customer_name");
    m.paymentType = text(row, u"payment_type");
    m.totalInvoice = real(row, u"total_invoice");
    m.paidAmount = real(row, u"paid_amount");
    m.discount = real(row, u"discount");
    m.orderDate = date(valueOf(row, u"order_date"));
    m.orderDateKey = text(row, u"order_date_key");
    // Only the value 1 marks a return; any other number makes the row a sale.
    m.isReturn = ModelUtils::parseInt(valueOf(row, u"is_return")) == 1;
    return m;
}

// Serves both the map and the grid reader of a line, so a field added here is filled from either
// source and both queries must supply its column.
template <typename Row>
SalesMovementLineModel lineOf(const Row &row)
{
    SalesMovementLineModel m;
    m.orderId = text(row, u"order_id");
    m.productName = text(row, u"product_name");
    m.barCode = text(row, u"bar_code");
    m.packsQuantity = real(row, u"packs_quantity");
    m.stripsQuantity = real(row, u"strips_quantity");
    m.pillsQuantity = real(row, u"pills_quantity");
    m.totalQuantity = real(row, u"total_quantity");
    m.costPrice = real(row, u"cost_price");
    m.salePrice = real(row, u"sale_price");
    m.returnedValue = real(row, u"returned_value");
    return m;
}
} // namespace

namespace {
std::optional<QDateTime> plainDate(const QVariant &value)
{
    return ModelUtils::parseDate(value);
}
} // namespace

SalesMovementRowModel SalesMovementRowModel::fromMap(const QVariantMap &row)
{
    return invoiceRowOf(row, &plainDate);
}

SalesMovementRowModel SalesMovementRowModel::fromGridRow(const GridRow &row)
{
    return invoiceRowOf(row, &plainDate);
}

// Takes the same path as the overload above except for the time, which is parsed with the offsets
// the caller shares between rows.
SalesMovementRowModel SalesMovementRowModel::fromGridRow(const GridRow &row, LocalDateTimes &times)
{
    return invoiceRowOf(row, [&times](const QVariant &value) { return ModelUtils::parseDate(value, times); });
}

SalesMovementLineModel SalesMovementLineModel::fromMap(const QVariantMap &row)
{
    return lineOf(row);
}

SalesMovementLineModel SalesMovementLineModel::fromGridRow(const GridRow &row)
{
    return lineOf(row);
}

// The value of the returns comes from the caller and is stored as given; the row supplies the
// other figures.
SalesMovementSummaryModel SalesMovementSummaryModel::fromMap(const QVariantMap &row, double returnsValue)
{
    SalesMovementSummaryModel m;
    m.totalSalesValue = real(row, u"total_sales_value");
    m.invoicesCount = int(ModelUtils::parseInt(row.value(QStringLiteral("invoices_count"))));
    m.customersCount = int(ModelUtils::parseInt(row.value(QStringLiteral("customers_count"))));
    m.averageInvoiceValue = real(row, u"average_invoice_value");
    m.returnsValue = returnsValue;
    return m;
}

SalesPaymentMethodsModel SalesPaymentMethodsModel::fromMap(const QVariantMap &row)
{
    // The values are matched by position, in the order cash, bank, check, debit, which minus() and
    // clampedAtZero() follow too.
    return {real(row, u"cash_total"), real(row, u"bank_total"), real(row, u"check_total"), real(row, u"debit_total")};
}

SalesPaymentMethodsModel SalesPaymentMethodsModel::minus(const SalesPaymentMethodsModel &other) const
{
    // A method may end below zero here: cash of 50 less 80 is -30. The sign is kept, and
    // clampedAtZero() is the separate step that turns it into 0.
    return {cashTotal - other.cashTotal, bankTotal - other.bankTotal, checkTotal - other.checkTotal,
            debitTotal - other.debitTotal};
}

SalesPaymentMethodsModel SalesPaymentMethodsModel::clampedAtZero() const
{
    const auto atZero = [](double v) { return v < 0 ? 0.0 : v; };
    return {atZero(cashTotal), atZero(bankTotal), atZero(checkTotal), atZero(debitTotal)};
}

// Adds up the sales per bank key and takes the returns off: sales of A 100 and B 40 with returns
// of A 30 and C 10 give A 70, B 40, C -10. Totals of zero or less stay in the list.
QList<std::pair<QString, double>> SalesBankSliceModel::netRawKeyTotals(const QList<QVariantMap> &salesRows,
                                                                      const QList<QVariantMap> &returnRows)
{
    QList<std::pair<QString, double>> totals;
    // Holds positions and not pointers, since appending to the list may move its elements.
    QHash<QString, qsizetype> at;
    const auto add = [&](const QList<QVariantMap> &rows, double sign) {
        for (const QVariantMap &row : rows) {
            // Keys that differ only in outer spaces fall together, and rows with a blank key share
            // one entry under the empty key.
            const QString key = RowValues::toText(row.value(QStringLiteral("bank_key"))).trimmed();
            const double amount = RowValues::toDouble(row.value(QStringLiteral("bank_total")));
            auto it = at.constFind(key);
            if (it == at.constEnd()) {
                at.insert(key, totals.size());
                totals.append({key, sign * amount});
            } else {
                totals[*it].second += sign * amount;
            }
        }
    };
    // Sales go first so that their keys lead the list; keys found only among the returns follow
    // with negative totals.
    add(salesRows, 1);
    add(returnRows, -1);
    return totals;
}

SalesChartPointModel SalesChartPointModel::fromMap(const QVariantMap &row)
{
    return {text(row, u"label"), real(row, u"value")};
}

// Gives one point per label, the sales in their own order and then the labels that occur only in
// returns, as negative values.
QList<SalesChartPointModel> SalesChartPointModel::netByLabel(const QList<SalesChartPointModel> &sales,
                                                             const QList<SalesChartPointModel> &returns)
{
    QList<SalesChartPointModel> points;
    QHash<QString, qsizetype> at;
    for (const SalesChartPointModel &p : sales) {
        auto it = at.constFind(p.label);
        if (it == at.constEnd()) {
            at.insert(p.label, points.size());
            points.append(p);
        } else {
            // A repeated sales label keeps its first place and takes the latest value, while each
            // repeated return is subtracted below: sales of X 10 and X 12 with returns of X 2 and
            // X 3 give X 7.
            points[*it].value = p.value;
        }
    }
    for (const SalesChartPointModel &p : returns) {
        auto it = at.constFind(p.label);
        if (it == at.constEnd()) {
            at.insert(p.label, points.size());
            points.append({p.label, -p.value});
        } else {
            points[*it].value -= p.value;
        }
    }
    return points;
}
