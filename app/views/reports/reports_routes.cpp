#include "views/reports/reports_routes.h"

#include "core/routers/route_table.h"

void registerReportsRoutes()
{
}
