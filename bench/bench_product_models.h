#pragma once

// The pharmacy's products as the catalogue's controller holds them, made in memory for the list and
// screen benches: ids, a code, stock around zero (some negative), a reorder limit, prices and, on every
// fourth product, an expiry.

#include "models/organization_products/organization_product_model.h"

#include <QDate>
#include <QDateTime>
#include <QString>

inline OrganizationProductModel benchProductModel(int i, const QString &name)
{
    OrganizationProductModel m;
    m.id = QStringLiteral("op-%1").arg(i);
    m.productId = QStringLiteral("p-%1").arg(i);
    m.name = name;
    m.barCode = QStringLiteral("629%1").arg(i, 10, 10, QLatin1Char('0'));
    m.quantity = double((i * 37) % 60) - 5;
    m.reorderLimit = 5 + i % 10;
    m.sellPrice = 1.5 + i % 40;
    m.costPrice = 1.0 + i % 30;
    if (i % 4 == 0)
        m.expireDate = QDateTime(QDate(2026, 1, 1).addDays(i % 700), QTime(0, 0));
    return m;
}
