#pragma once

#include "models/stocktaking/stocktaking_model.h"

#include <functional>
#include <optional>

// The views of the stocktaking counting screen; the list opens it for every line.
enum class InventoryViewType { all };

// Opens the stocktaking counting screen for a view, a stocktaking id and its record (both none from
// the list header). Installed where that screen registers; unset, nothing opens.
using OpenTransitionInventory =
    std::function<void(InventoryViewType, std::optional<QString> stocktakingId, std::optional<StocktakingModel>)>;
OpenTransitionInventory &openTransitionInventoryScreen();
