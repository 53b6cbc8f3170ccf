#pragma once

// The local-database service of the purchase workspace. The shortage list holds it for turning
// entries into purchase lines; its operations join it with the workspace.
class PurchasingItemsService {
public:
    PurchasingItemsService() = default;
};
