#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One stocktaking of a pharmacy with its computed employee counts and counted value.
struct Stocktaking {
    std::optional<QString> id;
    QString title;
    QString organizationId;
    std::optional<QString> storageId;
    std::optional<QStringList> storageIds;
    QString userId;
    QString status = QStringLiteral("pending");
    QString type;
    bool isPartial = false;
    std::optional<QString> parentStocktakingId;
    QStringList employeesIds;
    std::optional<QString> image;
    std::optional<QString> notes;
    std::optional<QDateTime> approvedAt;
    std::optional<QDateTime> unapprovedAt;
    double costPrice = 0;
    double difference = 0;
    double differenceCost = 0;
    double countedValue = 0;
    int readyEmployeesCount = 0;
    int totalEmployeesCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
};

struct StocktakingModel : Stocktaking {
    // Throws on a row it cannot read.
    static StocktakingModel fromMap(const QVariantMap &row);
    StocktakingModel copyWith(std::optional<QStringList> employeesIds, std::optional<int> readyEmployeesCount,
                              std::optional<int> totalEmployeesCount) const;

    static bool toBool(const QVariant &value);
    static qint64 toInt(const QVariant &value);
    static double toDecimal(const QVariant &value);
    static QStringList parseEmployeesIds(const QVariant &value);
    static QStringList normalizeList(const QVariantList &list);
};

// One employee assigned to a stocktaking.
struct StocktakingEmployee {
    std::optional<QString> id;
    QString employeeId;
    QString status = QStringLiteral("pending");
    std::optional<QString> employeeName;
};

struct StocktakingEmployeeModel : StocktakingEmployee {
    // Throws when a creation or change time is there but is not a timestamp.
    static StocktakingEmployeeModel fromMap(const QVariantMap &row);
};

// A count line the server refused at approval because of its expiry date.
struct InvalidExpiryLine {
    QString id;
    QString productName;
    QString expireDate;
    bool operator==(const InvalidExpiryLine &) const = default;
};
