#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One asset of the pharmacy's fixed-assets register as read from fixed_assets.
struct FixedAssetModel {
    QString id;
    QString name;
    double value = 0;
    std::optional<QDateTime> acquiredAt;
    std::optional<int> usefulLifeMonths;
    std::optional<QString> notes;

    static FixedAssetModel fromMap(const QVariantMap &row);
};
