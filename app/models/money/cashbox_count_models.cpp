/*
 * Reads cash-count headers and their lines from database rows, and gives each wallet the key its
 * counted amount is stored under. Both fromMap methods go through the same lenient readers, so the
 * two records treat nulls, numbers, dates and flags alike. The error type carries the expected and
 * current balances for the case where a wallet moved during a count.
 */
#include "models/money/cashbox_count_models.h"

#include "core/utils/clock.h"
#include "core/utils/row_values.h"

// The account id wins over the bank id, so two accounts at one bank get different keys. A bank
// wallet with bank id "b1" and account id "a7" gives "bank:a7"; a cash box with neither gives
// "cash:_cash_".
QString CashboxBox::key() const
{
    QString tail = QStringLiteral("_cash_");
    if (organizationBankId)
        tail = *organizationBankId;
    else if (bankId)
        tail = *bankId;
    return walletKind + QLatin1Char(':') + tail;
}

double CashboxCountValues::_asDouble(const QVariant &value)
{
    return RowValues::toDouble(value);
}

// The clock is read anew on each fallback, so two missing dates in one row need not be equal.
QDateTime CashboxCountValues::_asDate(const QVariant &value)
{
    if (const std::optional<QDateTime> parsed = RowValues::parseIsoLocalValue(value))
        return *parsed;
    return Clock::now();
}

bool CashboxCountValues::_asBool(const QVariant &value)
{
    return RowValues::toFlag(value, false, RowValues::FlagTexts::oneTrueOrT);
}

namespace {
std::optional<QString> text(const QVariantMap &row, const char *column)
{
    return RowValues::toOptionalText(row.value(QLatin1String(column)));
}
} // namespace

// A column missing from the row reads as an invalid QVariant, the same as a null, so a partial row
// still gives a model.
CashboxCountModel CashboxCountModel::fromMap(const QVariantMap &row)
{
    CashboxCountModel m;
    m.id = text(row, "id");
    m.organizationId = text(row, "organization_id");
    m.isPrimary = CashboxCountValues::_asBool(row.value(QStringLiteral("is_primary")));
    m.countedAt = CashboxCountValues::_asDate(row.value(QStringLiteral("counted_at")));
    m.countedBy = text(row, "counted_by");
    m.totalVariance = CashboxCountValues::_asDouble(row.value(QStringLiteral("total_variance")));
    m.notes = text(row, "notes");
    m.status = text(row, "status");
    m.createdAt = CashboxCountValues::_asDate(row.value(QStringLiteral("created_at")));
    m.updatedAt = CashboxCountValues::_asDate(row.value(QStringLiteral("updated_at")));
    return m;
}

CashboxCountLineModel CashboxCountLineModel::fromMap(const QVariantMap &row)
{
    CashboxCountLineModel m;
    m.id = text(row, "id");
    m.cashboxCountId = text(row, "cashbox_count_id");
    m.organizationId = text(row, "organization_id");
    m.walletKind = text(row, "wallet_kind").value_or(QString());
    m.bankId = text(row, "bank_id");
    m.organizationBankId = text(row, "organization_bank_id");
    m.expectedAmount = CashboxCountValues::_asDouble(row.value(QStringLiteral("expected_amount")));
    m.countedAmount = CashboxCountValues::_asDouble(row.value(QStringLiteral("counted_amount")));
    // Taken as stored; it is not recomputed from the counted and expected amounts.
    m.variance = CashboxCountValues::_asDouble(row.value(QStringLiteral("variance")));
    m.ledgerEntryId = text(row, "ledger_entry_id");
    m.createdAt = CashboxCountValues::_asDate(row.value(QStringLiteral("created_at")));
    m.updatedAt = CashboxCountValues::_asDate(row.value(QStringLiteral("updated_at")));
    const std::optional<QString> label = text(row, "display_label");
    // Trimming serves the blank test only: a label with visible text keeps its surrounding spaces.
    if (label && !label->trimmed().isEmpty())
        m.displayLabel = label;
    return m;
}

// The base class is built before the members, so label_ is still intact when the message is
// formatted and is moved from only afterwards. QString::number writes six significant digits by
// default, so take exact amounts from `expected` and `current`, not from the message.
CashboxExpectedMovedError::CashboxExpectedMovedError(QString label_, double expected_, double current_)
    : std::runtime_error(QStringLiteral("CashboxExpectedMovedError(%1: %2 → %3)")
                             .arg(label_, QString::number(expected_), QString::number(current_))
                             .toStdString()),
      label(std::move(label_)), expected(expected_), current(current_)
{
}

QString CashboxExpectedMovedError::toString() const
{
    return QString::fromStdString(what());
}
