/*
 * Builds a money-ledger entry from a database row, column by column. Required texts are read as
 * plain strings, while the source and description stay optional so that a missing value can be
 * told from an empty one.
 */
#include "models/money/ledger_entry_model.h"

#include "core/utils/clock.h"
#include "core/utils/row_values.h"

namespace {
// Only null becomes none; an empty text stays a present, empty value.
std::optional<QString> optionalText(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    return value.toString();
}

bool truthy(const QVariant &value)
{
    return RowValues::toFlag(value, false, RowValues::FlagTexts::oneTrueOrT);
}
} // namespace

LedgerEntryModel LedgerEntryModel::fromMap(const QVariantMap &row)
{
    LedgerEntryModel m;
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    // A missing or unreadable time becomes the current one, so occurredAt is filled either way.
    m.occurredAt = RowValues::parseIsoLocalValue(row.value(QStringLiteral("occurred_at"))).value_or(Clock::now());
    m.kind = RowValues::toText(row.value(QStringLiteral("kind")));
    m.walletKind = RowValues::toText(row.value(QStringLiteral("wallet_kind")));
    m.direction = RowValues::toText(row.value(QStringLiteral("direction")));
    m.amount = RowValues::toDouble(row.value(QStringLiteral("amount")));
    m.sourceType = optionalText(row.value(QStringLiteral("source_type")));
    m.sourceId = optionalText(row.value(QStringLiteral("source_id")));
    m.description = optionalText(row.value(QStringLiteral("description")));
    m.isReversal = truthy(row.value(QStringLiteral("is_reversal")));
    return m;
}
