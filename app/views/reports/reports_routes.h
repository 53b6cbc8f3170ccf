#pragma once

// The report screens' routes: the dashboards and every report screen.
void registerReportsRoutes();
