#include "models/partners/organization_partner_model.h"

#include "core/utils/row_values.h"

OrganizationPartnerModel OrganizationPartnerModel::fromRow(const syncdb::Row &row)
{
    OrganizationPartnerModel m;
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    m.name = RowValues::toText(row.value(QStringLiteral("name")));
    m.type = RowValues::toOptionalText(row.value(QStringLiteral("type")));
    m.profitShare = RowValues::toDouble(row.value(QStringLiteral("profit_share")));
    m.notes = RowValues::toOptionalText(row.value(QStringLiteral("notes")));
    return m;
}
