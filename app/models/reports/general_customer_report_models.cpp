/*
 * Builds the general customer report's records from query rows: customers, sales chart bars and
 * invoice lines. It also gives the sort orders their text names and picks what to show for a
 * customer whose name is blank. The readers are independent of one another and hold no shared
 * state.
 */
#include "models/reports/general_customer_report_models.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

QString customerListSortName(CustomerListSort sort)
{
    switch (sort) {
    case CustomerListSort::balanceAsc:
        return QStringLiteral("CustomerListSort.balanceAsc");
    case CustomerListSort::nameAsc:
        return QStringLiteral("CustomerListSort.nameAsc");
    case CustomerListSort::balanceDesc:
        break;
    }
    // Balance descending leaves the switch to land here, so it doubles as the result for a value
    // outside the enumerators.
    return QStringLiteral("CustomerListSort.balanceDesc");
}

GeneralCustomerReportModel GeneralCustomerReportModel::fromMap(const QVariantMap &row)
{
    // A column absent from the map comes back as an invalid QVariant, so the parsers decide what a
    // missing value becomes.
    const auto text = [&row](const char *key) { return RowValues::toText(row.value(QLatin1String(key))); };
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    GeneralCustomerReportModel m;
    m.customerId = text("customer_id");
    m.customerName = text("customer_name");
    m.nickname = text("nickname");
    m.mobile1 = text("mobile_1");
    m.mobile2 = text("mobile_2");
    m.balance = real("balance");
    m.maxBalanceLimit = real("max_balance_limit");
    m.creationDate = ModelUtils::parseDate(row.value(QStringLiteral("creation_date")));
    m.lastMovementTime = ModelUtils::parseDate(row.value(QStringLiteral("last_movement_time")));
    m.lastPaymentTime = ModelUtils::parseDate(row.value(QStringLiteral("last_payment_time")));
    return m;
}

QString GeneralCustomerReportModel::displayName() const
{
    // Trimming comes before the test so that a name of spaces falls through to the nickname. For
    // name "  ", nickname " Sam " and id "17" the result is "Sam"; the id, as the last resort, is
    // returned untrimmed.
    const QString name = customerName.trimmed();
    if (!name.isEmpty())
        return name;
    const QString nick = nickname.trimmed();
    return nick.isEmpty() ? customerId : nick;
}

QString GeneralCustomerReportModel::avatarLetter() const
{
    // The second trim matters for the id, which may carry spaces: " a7" gives "A". "C" is used
    // when name, nickname and id are all blank.
    const QString name = displayName().trimmed();
    return name.isEmpty() ? QStringLiteral("C") : name.left(1).toUpper();
}

CustomerSalesPointModel CustomerSalesPointModel::fromMap(const QVariantMap &row)
{
    // Positional values: id and name are both text, so swapping them would compile unnoticed.
    return {RowValues::toText(row.value(QStringLiteral("customer_id"))),
            RowValues::toText(row.value(QStringLiteral("customer_name"))),
            ModelUtils::parseDouble(row.value(QStringLiteral("net_sales")))};
}

GeneralCustomerInvoiceItemModel GeneralCustomerInvoiceItemModel::fromMap(const QVariantMap &row)
{
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    GeneralCustomerInvoiceItemModel m;
    m.itemName = RowValues::toText(row.value(QStringLiteral("item_name")));
    // Packs, strips and pills are read as three separate figures and are not converted into one
    // another here.
    m.packsQuantity = real("packs_quantity");
    m.stripsQuantity = real("strips_quantity");
    m.pillsQuantity = real("pills_quantity");
    m.unitPrice = real("unit_price");
    m.lineAmount = real("line_amount");
    m.discount = real("discount");
    return m;
}
