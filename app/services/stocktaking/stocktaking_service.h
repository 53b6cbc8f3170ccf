#pragma once

#include "core/error/result.h"
#include "models/stocktaking/stocktaking_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace syncdb {
class Watch;
class WriteContext;
} // namespace syncdb

// The live list of one pharmacy's stocktakings.
class StocktakingsWatch : public QObject {
    Q_OBJECT
public:
    explicit StocktakingsWatch(QObject *parent = nullptr) : QObject(parent) {}
    void cancel();
    syncdb::Watch *source = nullptr;

signals:
    void results(const QList<StocktakingModel> &stocktakings);
};

// The stocktaking records on the local database: the live list, the single reads, the assigned
// employees, the uncounted products of a storage, and the clean-up after deleted stocktakings.
class StocktakingService {
public:
    StocktakingsWatch *watchOrganizationStocktakings(const QString &organizationId, QObject *parent = nullptr);
    static std::optional<StocktakingModel> _rowToStocktaking(const QVariantMap &row);
    // The stocktaking of that id within the pharmacy (soft-deleted ones included).
    QCoro::Task<Result<StocktakingModel>> getStocktakingById(QString id, QString organizationId);
    QCoro::Task<int> countLiveProductLines(QString stocktakingId);
    QCoro::Task<Result<QList<QVariantMap>>> getOrganizationEmployees(QString organizationId);
    QCoro::Task<bool> isOrganizationOwner(QString userId, QString organizationId);
    QCoro::Task<std::optional<QString>> getEmployeeIdByUserAndOrganization(QString userId, QString organizationId);
    // Sets the status of the assigned-employee row of that id within the pharmacy.
    QCoro::Task<Result<Unit>> updateStocktakingEmployeeStatus(QString rowId, QString status, QString organizationId);
    QCoro::Task<Result<QList<QVariantMap>>> getUncountedProductsForStorage(QString organizationId, QString stocktakingId,
                                                                        std::optional<QString> storageId);
    QCoro::Task<void> logLocalStocktakingOrgBreakdown(QString selectedOrganizationId);

    static QCoro::Task<int> _cleanupItemsCreatedByStocktaking(QString now, QString stocktakingId,
                                                              syncdb::WriteContext &tx);
    QCoro::Task<int> sweepDeletedStocktakingResidue();
    QCoro::Task<int> purgeOrphanStocktakingProductsLocally();

    // The parked-upload service's removeByRowId(row id, table); unset while that service is not
    // registered.
    std::function<QCoro::Task<int>(QString rowId, QString table)> removeSidelinedByRowId;

    static constexpr int kSweepLimit = 100;
};
