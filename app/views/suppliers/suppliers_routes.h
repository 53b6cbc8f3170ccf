#pragma once

// The suppliers screen on "/suppliers_screen" and its way into the licensed supplier directory.
void registerSuppliersRoutes();
