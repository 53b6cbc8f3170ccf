/*
 * Turns rows about storage transfers into the records for the transfer history and for the lines
 * of one transfer. Null names become a dash, so a list has something to show, and a transfer
 * without a readable time gets the current one.
 */
#include "models/organization_storages/storage_transfer_records.h"

#include "core/utils/row_values.h"

namespace {

// Only null takes the fallback; an empty text is a value of its own and stays empty.
QString textOr(const QVariant &value, const QString &fallback)
{
    return RowValues::isNull(value) ? fallback : value.toString();
}

} // namespace

StorageTransferRow StorageTransferRow::fromMap(const QVariantMap &row)
{
    StorageTransferRow r;
    r.id = textOr(row.value(QStringLiteral("id")), QString());
    r.fromStorageName = textOr(row.value(QStringLiteral("from_storage_name")), QStringLiteral("-"));
    r.toStorageName = textOr(row.value(QStringLiteral("to_storage_name")), QStringLiteral("-"));
    r.productName = RowValues::toOptionalText(row.value(QStringLiteral("product_name")));
    r.notes = RowValues::toOptionalText(row.value(QStringLiteral("notes")));
    r.lineQuantity = RowValues::toDouble(row.value(QStringLiteral("line_quantity")));
    const QVariant count = row.value(QStringLiteral("item_count"));
    r.itemCount = RowValues::isNull(count) ? 0 : static_cast<int>(RowValues::toInt(count));
    // The execution time, else the creation time; an unreadable execution time does not fall back.
    QVariant when = row.value(QStringLiteral("executed_at"));
    // The choice between the two columns rests on null alone and is made before parsing, so
    // created_at is not consulted once executed_at holds anything.
    if (RowValues::isNull(when))
        when = row.value(QStringLiteral("created_at"));
    std::optional<QDateTime> parsed;
    if (!RowValues::isNull(when))
        parsed = RowValues::parseIsoLocal(when.toString());
    r.executedAt = parsed ? *parsed : QDateTime::currentDateTime();
    const QVariant reverses = row.value(QStringLiteral("reverses_transfer_id"));
    // A reversal is known by the id of the transfer it undoes, so an empty id counts as none, just
    // like null.
    r.isReversal = !RowValues::isNull(reverses) && !reverses.toString().isEmpty();
    const QVariant reversed = row.value(QStringLiteral("has_been_reversed"));
    // Only the integer 1 marks the transfer as already reversed; a count of 2 would not.
    r.hasBeenReversed = !RowValues::isNull(reversed) && RowValues::toInt(reversed) == 1;
    return r;
}

TransferItemRow TransferItemRow::fromMap(const QVariantMap &row)
{
    TransferItemRow r;
    r.productName = textOr(row.value(QStringLiteral("product_name")), QStringLiteral("-"));
    r.quantity = RowValues::toDouble(row.value(QStringLiteral("quantity")));
    return r;
}
