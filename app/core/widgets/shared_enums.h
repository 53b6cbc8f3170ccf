#pragma once

#include <QString>

// The party look of select boxes and drop-down rows.
enum class UserType { supplier, customer, employee };
QString toString(UserType type);  // "UserType.supplier", …

enum class PurchasingItemsScreenType { payment, refund };
QString toString(PurchasingItemsScreenType type);  // "PurchasingItemsScreenType.payment", …
