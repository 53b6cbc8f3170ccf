#pragma once

// The customers page on its route and the dialogs it opens.
void registerCustomersRoutes();
