/*
 * Reads a partner and a partner's capital movements from database rows. The two readers share
 * small helpers that settle what a missing time, flag or text becomes, so that the records always
 * carry usable dates and a type or kind.
 */
#include "models/partners/organization_partner_model.h"

#include "core/utils/clock.h"
#include "core/utils/row_values.h"

namespace {
// Null and unparseable times both end as the current time, so the caller cannot tell a substituted
// time from a stored one.
QDateTime timeOr(const QVariantMap &row, const char *key)
{
    return RowValues::parseIsoLocalValue(row.value(QLatin1String(key))).value_or(Clock::now());
}

// true, 1, "1", "true" and "t"; anything else (2 included) is off.
bool flagOf(const QVariant &value)
{
    if (RowValues::isNull(value))
        return false;
    // Real booleans are answered before the numeric test, so their result does not depend on
    // whether isNumber accepts them.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // The number must equal 1 exactly: 1.5 is off here, with no truncation first.
    if (RowValues::isNumber(value))
        return value.toDouble() == 1.0;
    const QString text = value.toString();
    // The texts are compared as they stand, with case and blanks counting, so "TRUE" and " 1" are
    // off.
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("t");
}

QString textOr(const QVariant &value, const QString &fallback)
{
    return RowValues::isNull(value) ? fallback : value.toString();
}
} // namespace

OrganizationPartnerModel OrganizationPartnerModel::fromMap(const QVariantMap &row)
{
    OrganizationPartnerModel m;
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    m.organizationId = RowValues::toText(row.value(QStringLiteral("organization_id")));
    m.name = RowValues::toText(row.value(QStringLiteral("name")));
    // The fallback repeats the default of the member in the header; change both together, or a
    // null column and a freshly made partner would differ.
    m.type = textOr(row.value(QStringLiteral("type")), QStringLiteral("owner"));
    m.profitShare = RowValues::toDouble(row.value(QStringLiteral("profit_share")));
    m.lossShare = RowValues::toDouble(row.value(QStringLiteral("loss_share")));
    m.profitShareCustom = flagOf(row.value(QStringLiteral("profit_share_custom")));
    const QVariant opening = row.value(QStringLiteral("opening_capital_share"));
    // Null is kept apart from 0: an unset share means no split was saved, while 0 is a share in
    // its own right.
    if (!RowValues::isNull(opening))
        m.openingCapitalShare = RowValues::toDouble(opening);
    m.notes = RowValues::toOptionalText(row.value(QStringLiteral("notes")));
    m.createdAt = timeOr(row, "created_at");
    m.updatedAt = timeOr(row, "updated_at");
    return m;
}

OrganizationPartnerContributionModel OrganizationPartnerContributionModel::fromMap(const QVariantMap &row)
{
    OrganizationPartnerContributionModel m;
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    m.organizationId = RowValues::toText(row.value(QStringLiteral("organization_id")));
    m.partnerId = RowValues::toText(row.value(QStringLiteral("organization_partner_id")));
    m.kind = textOr(row.value(QStringLiteral("kind")), QStringLiteral("contribution"));
    m.amount = RowValues::toDouble(row.value(QStringLiteral("amount")));
    m.occurredAt = timeOr(row, "occurred_at");
    m.description = RowValues::toOptionalText(row.value(QStringLiteral("description")));
    m.createdAt = timeOr(row, "created_at");
    m.updatedAt = timeOr(row, "updated_at");
    return m;
}
