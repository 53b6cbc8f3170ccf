#pragma once

#include "bindings/lifecycle.h"
#include "models/stocktaking/invalid_expiry_lines_failure.h"
#include "services/stocktaking/stocktaking_service.h"

#include <QObject>
#include <QPointer>

#include <optional>

class AuthService;

// The selected pharmacy's stocktakings for the stocktaking screens: the live list, its search and
// employee filter and shown slice, the pharmacy's employees, the current person's access, and the
// writes that the list and the form call.
class StocktakingController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    StocktakingController(AuthService &auth, StocktakingService &service);

    QList<StocktakingModel> stocktakings; // the shown slice
    bool isLoading = false;
    bool isRefreshing = false;
    bool isSubmitting = false;
    QString errorMessage;
    QString successMessage;
    QList<QVariantMap> employees;
    bool isLoadingEmployees = false;
    std::optional<StocktakingModel> selectedStocktaking;

    static constexpr int kSlice = 50;
    int firstLoadHoldMs = 150;
    int refreshHoldMs = 500;

    QCoro::Task<void> startWatchingStocktakings();
    QCoro::Task<void> _resolveAccessContext();
    void _applyFiltersAndSearch();
    void _updateDisplayedStocktakings();
    void searchStocktakings(const QString &query);
    void setEmployeeFilter(const std::optional<QString> &employeeId);
    QCoro::Task<void> fetchEmployees();
    bool canAccessStocktaking(const StocktakingModel &stocktaking) const;
    const QList<StocktakingModel> &filteredStocktakings() const { return filtered_; }
    const QList<StocktakingModel> &allStocktakings() const { return all_; }
    std::optional<StocktakingModel> stocktakingById(const QString &id) const;
    QCoro::Task<void> refreshStocktakings();
    bool canDeleteStocktaking(const StocktakingModel &stocktaking) const;
    QCoro::Task<std::optional<StocktakingUnapprovalPreview>> previewUnapprove(QString stocktakingId);
    void selectStocktaking(const StocktakingModel &stocktaking);
    QString getEmployeeName(const QString &employeeId) const;
    QString getEmployeeNames(const QStringList &employeeIds) const;
    std::optional<QString> getEmployeeIdByName(const QString &name) const;
    void _applyInventoryEmployeesUpdate(const QStringList &employeeIds, const QString &stocktakingId);
    QCoro::Task<bool> updateInventoryEmployees(QStringList employeeIds, QString stocktakingId);

    bool hasPendingStocktaking() const;
    bool hasPrimaryStocktaking() const;
    QList<StocktakingModel> followableStocktakings() const;
    QCoro::Task<std::optional<QString>> addStocktaking(NewStocktaking input);
    QCoro::Task<bool> updateStocktaking(StocktakingEdit input);
    QCoro::Task<QMap<QString, int>> getCountedStorageCounts(QString stocktakingId, QString mainStorageId);
    QCoro::Task<bool> unapproveStocktaking(QString stocktakingId);
    // Approval through the server; the refused lines of an expiry refusal stay in
    // invalidExpiryLines until the next approval.
    QCoro::Task<bool> approveStocktaking(QString stocktakingId);
    QList<InvalidExpiryLine> invalidExpiryLines;
    QCoro::Task<int> countItemsCreatedByStocktaking(QString stocktakingId);
    QCoro::Task<bool> deactivateStocktaking(QString stocktakingId);

    void onInit() override;
    void onClose() override;
    // Sign-out and pharmacy switch: the listener stops; lists, employees, messages and access empty.
    void reset();

    bool isWatching() const { return !listener_.isNull(); }
    bool isManagerOrOwner() const { return isManagerOrOwner_; }
    // Manager rights: the current role, with the acting terminal operator applied, is a manager.
    bool hasManagerRights() const;
    std::optional<QString> currentEmployeeId() const { return currentEmployeeId_; }

signals:
    void changed();

private:
    void onResults(const QList<StocktakingModel> &list);

    AuthService &auth_;
    StocktakingService &service_;
    QList<StocktakingModel> all_;
    QList<StocktakingModel> filtered_;
    bool isRefreshInProgress_ = false;
    bool isFirstLoad_ = true;
    std::optional<QString> currentEmployeeId_;
    bool isManagerOrOwner_ = false;
    int displayCount_ = kSlice;
    QString searchQuery_;
    std::optional<QString> employeeFilter_;
    QPointer<StocktakingsWatch> listener_;
    QMetaObject::Connection operatorConnection_;
};
