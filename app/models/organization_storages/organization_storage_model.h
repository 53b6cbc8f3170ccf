#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One storage of a pharmacy (main storage, warehouse, fridge, …).
struct OrganizationStorage {
    QString id;
    QString name;
    std::optional<QString> code;
    std::optional<QString> type;
    std::optional<QString> address;
    std::optional<QString> notes;
    bool isMain = false;
    bool isActive = false;

    bool operator==(const OrganizationStorage &) const = default;
};

struct OrganizationStorageModel : OrganizationStorage {
    // A row of `organization_storages`; throws when `is_main` or `is_active` holds no number.
    static OrganizationStorageModel fromMap(const QVariantMap &row);
};

// One line of a product's stock breakdown per storage.
struct StorageStockRow {
    QString storageId;
    QString storageName;
    std::optional<QString> code;
    std::optional<QString> type;
    bool isMain = false;
    bool isActive = false;
    double qty = 0;
    std::optional<QDateTime> nearestExpiry;

    static StorageStockRow fromMap(const QVariantMap &row);
};

namespace storage_row {
// The truth rule of `is_main` / `is_active`: the value as a number truncated to an integer equals 1;
// NULL is false; a value that is no number throws.
bool flag(const QVariant &value, const char *column);
std::optional<QString> optionalText(const QVariant &value);
} // namespace storage_row
