/*
 * Gives enum values as text made of the type's name, a dot and the value's name.
 */
#include "core/widgets/shared_enums.h"

QString toString(UserType type)
{
    switch (type) {
    case UserType::supplier:
        return QStringLiteral("UserType.supplier");
    case UserType::customer:
        return QStringLiteral("UserType.customer");
    case UserType::employee:
        return QStringLiteral("UserType.employee");
    }
    // Reached only by a number outside the enum, which yields a null string.
    return {};
}

QString toString(PurchasingItemsScreenType type)
{
    return type == PurchasingItemsScreenType::payment ? QStringLiteral("PurchasingItemsScreenType.payment")
                                                      : QStringLiteral("PurchasingItemsScreenType.refund");
}
