#include "services/pos/pos_draft_service.h"

#include "core/cache/app_storage.h"

QString PosDraftService::_key(bool isRefund, const QString &organizationId)
{
    return (isRefund ? QStringLiteral("pos_refund_draft_state") : QStringLiteral("pos_draft_state")) + QLatin1Char(':')
           + organizationId;
}

void PosDraftService::clearAll(bool isRefund, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return;
    AppStorage::box().remove(_key(isRefund, organizationId));
}
