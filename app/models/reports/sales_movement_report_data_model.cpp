#include "models/reports/sales_movement_report_data_model.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

#include <QHash>

namespace {
QString text(const QVariantMap &row, const char *key)
{
    return RowValues::toText(row.value(QLatin1String(key)));
}
double real(const QVariantMap &row, const char *key)
{
    return ModelUtils::parseDouble(row.value(QLatin1String(key)));
}
} // namespace

SalesMovementRowModel SalesMovementRowModel::fromMap(const QVariantMap &row)
{
    SalesMovementRowModel m;
    m.invoiceNumber = text(row, "invoice_number");
    m.itemName = text(row, "item_name");
    m.costPrice = real(row, "cost_price");
    m.employeeName = text(row, "employee_name");
    m.customerName = text(row, "customer_name");
    m.paymentType = text(row, "payment_type");
    m.totalInvoice = real(row, "total_invoice");
    m.paidAmount = real(row, "paid_amount");
    m.discount = real(row, "discount");
    m.orderDate = ModelUtils::parseDate(row.value(QStringLiteral("order_date")));
    m.orderDateKey = text(row, "order_date_key");
    m.isReturn = ModelUtils::parseInt(row.value(QStringLiteral("is_return"))) == 1;
    return m;
}

SalesMovementLineModel SalesMovementLineModel::fromMap(const QVariantMap &row)
{
    SalesMovementLineModel m;
    m.orderId = text(row, "order_id");
    m.productName = text(row, "product_name");
    m.barCode = text(row, "bar_code");
    m.packsQuantity = real(row, "packs_quantity");
    m.stripsQuantity = real(row, "strips_quantity");
    m.pillsQuantity = real(row, "pills_quantity");
    m.totalQuantity = real(row, "total_quantity");
    m.costPrice = real(row, "cost_price");
    m.salePrice = real(row, "sale_price");
    m.returnedValue = real(row, "returned_value");
    return m;
}

SalesMovementSummaryModel SalesMovementSummaryModel::fromMap(const QVariantMap &row, double returnsValue)
{
    SalesMovementSummaryModel m;
    m.totalSalesValue = real(row, "total_sales_value");
    m.invoicesCount = int(ModelUtils::parseInt(row.value(QStringLiteral("invoices_count"))));
    m.customersCount = int(ModelUtils::parseInt(row.value(QStringLiteral("customers_count"))));
    m.averageInvoiceValue = real(row, "average_invoice_value");
    m.returnsValue = returnsValue;
    return m;
}

SalesPaymentMethodsModel SalesPaymentMethodsModel::fromMap(const QVariantMap &row)
{
    return {real(row, "cash_total"), real(row, "bank_total"), real(row, "check_total"), real(row, "debit_total")};
}

SalesPaymentMethodsModel SalesPaymentMethodsModel::minus(const SalesPaymentMethodsModel &other) const
{
    return {cashTotal - other.cashTotal, bankTotal - other.bankTotal, checkTotal - other.checkTotal,
            debitTotal - other.debitTotal};
}

SalesPaymentMethodsModel SalesPaymentMethodsModel::clampedAtZero() const
{
    const auto atZero = [](double v) { return v < 0 ? 0.0 : v; };
    return {atZero(cashTotal), atZero(bankTotal), atZero(checkTotal), atZero(debitTotal)};
}

QList<std::pair<QString, double>> SalesBankSliceModel::netRawKeyTotals(const QList<QVariantMap> &salesRows,
                                                                      const QList<QVariantMap> &returnRows)
{
    QList<std::pair<QString, double>> totals;
    QHash<QString, qsizetype> at;
    const auto add = [&](const QList<QVariantMap> &rows, double sign) {
        for (const QVariantMap &row : rows) {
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
    add(salesRows, 1);
    add(returnRows, -1);
    return totals;
}

SalesChartPointModel SalesChartPointModel::fromMap(const QVariantMap &row)
{
    return {text(row, "label"), real(row, "value")};
}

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
