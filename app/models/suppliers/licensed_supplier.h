#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A drug warehouse registered on the platform as a licensed supplier (a user of the system) that the
// pharmacy can add to its suppliers.
struct LicensedSupplier {
    QString id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> idNumber;
    std::optional<QString> address;
    bool isLicensedSupplier = true;

    static LicensedSupplier fromJson(const QVariantMap &row);
    // Absent or null is true; numbers are true unless 0; "true"/"1" true, "false"/"0" false in any
    // case; any other text true.
    static bool _toBool(const QVariant &value);
};
