#include "models/stocktaking/stocktaking_status.h"

StocktakingStatusKind stocktakingStatusKind(const QString &status)
{
    const QString word = status.trimmed().toLower();
    if (word == QLatin1String("approved"))
        return StocktakingStatusKind::approved;
    if (word == QLatin1String("rejected") || word == QLatin1String("canceled") || word == QLatin1String("cancelled"))
        return StocktakingStatusKind::rejected;
    return StocktakingStatusKind::pending;
}
