#include "models/products/product_lookup_option.h"

#include "core/utils/row_values.h"

ProductLookupOption ProductLookupOption::fromMap(const QVariantMap &row)
{
    return ProductLookupOption{RowValues::toText(row.value(QStringLiteral("id"))),
                               RowValues::toText(row.value(QStringLiteral("name"))),
                               {}};
}
