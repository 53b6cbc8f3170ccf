#pragma once

#include "core/localization/app_language.h"

#include <QString>
#include <QStringView>

// A count and its unit as a person reads them: "1 Invoice", "324 Invoices" in English; Arabic and
// Turkish keep the counted noun's singular ("324 فاتورة", "324 Fatura"), which reads right after any
// number there.
QString countedUnit(AppLanguage language, qint64 count, QStringView ar, QStringView enOne, QStringView enMany,
                    QStringView tr);
