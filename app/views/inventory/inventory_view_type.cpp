/*
 * Keeps the shared opener in a function-local static, returned by reference.
 */
#include "views/inventory/inventory_view_type.h"

OpenTransitionInventory &openTransitionInventoryScreen()
{
    static OpenTransitionInventory open;
    return open;
}
