#pragma once

// Installs the point-of-sale screens on their routes.
void registerPosRoutes();
