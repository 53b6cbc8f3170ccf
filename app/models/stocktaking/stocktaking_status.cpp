/*
 * Maps a stored status text to one of three states and from there to its label. The label goes
 * through stocktakingStatusKind, so text and state cannot disagree.
 */
#include "models/stocktaking/stocktaking_status.h"

#include "core/localization/app_language.h"

StocktakingStatusKind stocktakingStatusKind(const QString &status)
{
    const QString word = status.trimmed().toLower();
    if (word == QLatin1String("approved"))
        return StocktakingStatusKind::approved;
    if (word == QLatin1String("rejected") || word == QLatin1String("canceled") || word == QLatin1String("cancelled"))
        return StocktakingStatusKind::rejected;
    // An empty or unknown word lands here, so a new server status shows as pending until it is
    // added above.
    return StocktakingStatusKind::pending;
}

QString stocktakingStatusLabel(const QString &status)
{
    switch (stocktakingStatusKind(status)) {
    case StocktakingStatusKind::approved:
        return tx(u"معتمد", u"Approved", u"Onaylandı");
    case StocktakingStatusKind::rejected:
        return tx(u"تم الرفض", u"Rejected", u"Reddedildi");
    case StocktakingStatusKind::pending:
        // Leaves the switch so that the return below also covers a value outside the enumerators.
        break;
    }
    return tx(u"قيد الانتظار", u"Pending", u"Beklemede");
}
