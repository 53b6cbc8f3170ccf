#pragma once

#include "core/error/result.h"
#include "models/stocktaking/stocktaking_model.h"
#include "models/stocktaking/stocktaking_product_model.h"
#include "services/stocktaking/stocktaking_approval_api.h"
#include "services/stocktaking/stocktaking_unapproval_api.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace syncdb {
class Watch;
class WriteContext;
class WriteScope;
} // namespace syncdb

// A new stocktaking as the form gives it.
struct NewStocktaking {
    QString organizationId;
    QDateTime date;
    QStringList employeeIds;
    std::optional<QString> image;
    bool isPartial = false;
    std::optional<QString> notes;
    std::optional<QString> parentStocktakingId;
    std::optional<QStringList> storageIds; // none or empty: every storage
    QString title;
    QString type;
};

// The edit of a stocktaking's header, employees and covered storages.
struct StocktakingEdit {
    QString organizationId;
    QStringList employeeIds;
    QString stocktakingId;
    std::optional<QString> image;
    bool isPartial = false;
    std::optional<QString> mainStorageId;
    std::optional<QString> notes;
    std::optional<QString> parentStocktakingId;
    std::optional<QStringList> storageIds;
    QStringList storageIdsToDrop;
    QString title;
    QString type;
};

// One count of a product as the count screen saves it. Quantities are in boxes.
struct StocktakingProductCount {
    std::optional<QString> employeeId;
    QString expireDate;
    QString gtin;
    QString lotNumber;
    QString organizationId;
    double costPrice = 0;
    double systemQuantity = 0;
    double countedQuantity = 0;
    std::optional<QString> organizationProductId;
    QString productId;          // add only
    int boxes = 0;
    int pills = 0;
    int strips = 0;
    std::optional<int> reorderLimit;
    std::optional<double> sellPrice;
    QString stocktakingId;
    std::optional<QString> storageId; // add only; none or blank: the main storage
    QString lineId;                   // update only
};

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

// One live query of a single stocktaking: its count lines, its row or its assigned employees. Each
// watch emits only its own signal.
class StocktakingDetailsWatch : public QObject {
    Q_OBJECT
public:
    explicit StocktakingDetailsWatch(QObject *parent = nullptr) : QObject(parent) {}
    void cancel();
    // The live query (a syncdb::Watch, or a FollowingLiveQuery for the count lines).
    QObject *source = nullptr;

signals:
    void products(const QList<StocktakingProductModel> &lines);
    void stocktaking(const std::optional<StocktakingModel> &stocktaking);
    void employees(const QList<StocktakingEmployeeModel> &employees);

};

// The stocktaking records on the local database: the live list, the single reads, the assigned
// employees, the uncounted products of a storage, and the clean-up after deleted stocktakings.
class StocktakingService {
public:
    StocktakingsWatch *watchOrganizationStocktakings(const QString &organizationId, QObject *parent = nullptr);
    static std::optional<StocktakingModel> _rowToStocktaking(const QVariantMap &row);
    // The live lines (oldest first), row and non-removed assignments (oldest first) of one
    // stocktaking of the pharmacy. Without an open database each delivers one empty value.
    StocktakingDetailsWatch *watchStocktakingProducts(const QString &stocktakingId, const QString &organizationId,
                                                      QObject *parent = nullptr);
    StocktakingDetailsWatch *watchStocktakingById(const QString &stocktakingId, const QString &organizationId,
                                                  QObject *parent = nullptr);
    StocktakingDetailsWatch *watchStocktakingEmployees(const QString &stocktakingId, const QString &organizationId,
                                                       QObject *parent = nullptr);
    static QString stocktakingProductsQuery();
    static QString stocktakingByIdQuery();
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

    // Creation and editing.
    QCoro::Task<Result<QString>> addStocktaking(NewStocktaking input);
    QCoro::Task<Result<Unit>> updateStocktaking(StocktakingEdit input);
    QCoro::Task<Result<Unit>> updateStocktakingEmployees(QStringList employeeIds, QString stocktakingId,
                                                         QString organizationId);
    // Both run inside the caller's write transaction.
    static void _updateStocktakingTotals(const QString &stocktakingId, syncdb::WriteScope &tx);
    static void _reconcileStocktakingEmployees(const QSet<QString> &wanted, const QString &now,
                                               const QString &stocktakingId, syncdb::WriteScope &tx);
    QCoro::Task<QMap<QString, int>> getCountedStorageCounts(QString stocktakingId, QString mainStorageId);

    // Count line writes.
    QCoro::Task<Result<QString>> addStocktakingProduct(StocktakingProductCount count);
    QCoro::Task<Result<Unit>> updateStocktakingProduct(StocktakingProductCount count);
    QCoro::Task<std::optional<QVariantMap>> findStocktakingProduct(QString organizationId, QString productId,
                                                                   QString stocktakingId,
                                                                   std::optional<QString> storageId);
    // Soft-deletes a count line and recomputes the stocktaking's totals in one write; refused with
    // StocktakingApprovedFailure once the stocktaking is approved.
    QCoro::Task<Result<Unit>> deleteStocktakingProduct(QString lineId, QString stocktakingId);
    QCoro::Task<bool> _isApprovedLocally(QString stocktakingId);
    static bool _isApprovedIn(const QString &stocktakingId, syncdb::WriteScope &tx);
    static std::optional<QString> _resolveOrgProductIdForWrite(const QString &organizationId,
                                                               const std::optional<QString> &organizationProductId,
                                                               syncdb::WriteScope &tx, const QString &productId = {},
                                                               const QString &stocktakingProductId = {});
    static std::optional<QString> _findOrCreateBatchId(const QString &expiry, const QString &gtin,
                                                       const QString &lotNumber, const QString &now,
                                                       const QString &organizationId,
                                                       const std::optional<QString> &organizationProductId,
                                                       syncdb::WriteScope &tx);

    // Counting context.
    QCoro::Task<Result<std::optional<QVariantMap>>> getStocktakingProductContext(QString organizationId,
                                                                                QString productId);
    QCoro::Task<Result<std::optional<QVariantMap>>> getStocktakingProductContextByBarcode(QString code,
                                                                                         QString organizationId);
    QCoro::Task<Result<QList<QVariantMap>>> searchProductsForStocktaking(QString organizationId, QString term);
    QCoro::Task<Result<std::optional<double>>> getLatestOrderRequestItemCostPrice(QString organizationId,
                                                                                 QString organizationProductId);

    // Withdrawal of an approval through the server; success once the synced row is no longer
    // approved, or after the wait.
    QCoro::Task<Result<Unit>> unapproveStocktaking(QString stocktakingId, QString organizationId);
    QCoro::Task<void> _awaitPendingLocally(QString stocktakingId);
    // Waits until the synced status (lower case, empty without a row) is reached, for at most the
    // limit; errors end the wait silently.
    static QCoro::Task<void> _awaitLocalStatus(QString stocktakingId, std::function<bool(QString)> reached, int limitMs);
    int awaitPendingLimitMs = 20000;
    // The request; unset: StocktakingUnapprovalApi with the shared HTTP client.
    std::function<QCoro::Task<StocktakingUnapprovalResult>(int lines, QString id)> unapprove;
    // The server's preview of a withdrawal; a preview that did not succeed becomes a failure with its
    // message.
    QCoro::Task<Result<StocktakingUnapprovalPreview>> previewUnapprove(QString stocktakingId);
    // The preview request; unset: StocktakingUnapprovalApi with the shared HTTP client.
    std::function<QCoro::Task<StocktakingUnapprovalPreview>(QString id)> preview;

    // Approval through the server: the live line ids are sent; success once the synced row is
    // approved, or after the wait. A refusal for expiry dates is a failure of the kind
    // InvalidExpiryLines (see InvalidExpiryLinesFailure).
    QCoro::Task<Result<Unit>> approveStocktaking(QString stocktakingId);
    QCoro::Task<void> _awaitApprovedLocally(QString stocktakingId);
    int awaitApprovedLimitMs = 20000;
    // The request; unset: StocktakingApprovalApi with the shared HTTP client.
    std::function<QCoro::Task<StocktakingApprovalResult>(QStringList lineIds, QString id)> approve;
    // Every assigned employee who is not removed is ready or approved; the pharmacy's manager is
    // exempt. An error gives false.
    QCoro::Task<bool> areAllEmployeesReady(QString stocktakingId);
    // Per storage, the products with stock there and no live line of the stocktaking there.
    QCoro::Task<Result<QList<QVariantMap>>> countUncountedByStorage(QString organizationId, QString stocktakingId);
    // The number of changes waiting in the upload queue; unlike PendingUploadsService, a failing
    // read is a failure, so that a request that needs an empty queue is not sent on a guess.
    QCoro::Task<Result<int>> countQueuedChanges();

    // A zero count line for every uncounted product of the storage (none: the main storage), in one
    // write; lines already there are skipped. The number of lines written.
    QCoro::Task<Result<int>> addAllNonStocktakenWithZeroQuantity(QString organizationId, QString stocktakingId,
                                                                 std::optional<QString> storageId, QString userId);

    // The pharmacy items created while counting the stocktaking that nothing else uses.
    QCoro::Task<QList<QVariantMap>> findItemsCreatedByStocktaking(QString stocktakingId);
    // Soft-deletes the stocktaking, its live lines and its created items, and deletes its employee
    // rows, in one write; refused once approved. The number of created items removed.
    QCoro::Task<Result<int>> deactivateStocktaking(QString stocktakingId);
    // The selection of created items after SELECT; parameters: organisation id, creation time,
    // stocktaking id, stocktaking id.
    static QString _createdItemsFrom();
    // The stock of each (pharmacy item, storage) pair of a pharmacy's live movements, movements
    // without a storage counted in the main storage: columns organization_product_id, storage_id
    // and stock; parameters: main storage id, organisation id, main storage id.
    static QString _stockByProductAndStorageSql();
};

// The context statement and the builder of its by-ids form.
class StocktakingQueries {
public:
    // The counting-context statement with `filter` after WHERE and `tail` after it; its first three
    // parameters are the organization id.
    static QString contextStatement(const QString &filter, const QString &tail);
    static QString buildGetStocktakingProductContextByIds(int n);
    // A stocktaking's live lines per stored storage id (parameter: the stocktaking id).
    static QString linesPerStorage();
    // The live line of a stocktaking, organization product and storage (parameters: stocktaking id,
    // organization product id, storage id twice).
    static QString lineOfOrganizationProduct();
    // Drops the live lines of a storage (parameters: the time twice, stocktaking id, storage id); the
    // main storage's also are the lines without a storage.
    static QString dropStorageLines(bool mainStorage);
};

// Guards on numbers before a count is written.
class StocktakingMath {
public:
    static bool hasCountInput(const QString &boxes, const QString &pills, const QString &strips);
    static bool differenceFitsLedger(double counted, double system);
    static bool costFitsLedger(const QString &cost);
    static bool costFitsLedger(double cost);
};
