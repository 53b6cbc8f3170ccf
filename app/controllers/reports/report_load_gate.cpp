/*
 * Answers whether the current user holds a report right, checking that the sign-in service is
 * registered before fetching it from the registry.
 */
#include "controllers/reports/report_load_gate.h"

#include "bindings/registry.h"
#include "services/auth/auth_service.h"

bool ReportLoadGate::hasReportRight(const QString &key, bool withCostPrices)
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return false;
    const AuthService &auth = Registry::instance().get<AuthService>();
    return auth.hasReportPermission(key) && (!withCostPrices || auth.canViewCostPrices());
}
