#pragma once

#include "bindings/lifecycle.h"
#include "services/stocktaking/stocktaking_service.h"

#include <QObject>
#include <QPointer>

#include <QSet>

#include <functional>
#include <optional>

class AuthController;

// Whether the count line form may open.
enum class LineFormGate { open, refusedApproved, resetFailed };

// The live data of one stocktaking while a screen shows it: its count lines with the two running
// totals, its status, its assigned employees with their readiness, and the employee id of the
// person at the keyboard. Registered under the stocktaking id as tag; registering starts it,
// removing it closes it.
class StocktakingDetailsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    StocktakingDetailsController(AuthController *auth, QString stocktakingId, StocktakingService &service);
    ~StocktakingDetailsController() override;

    const QString stocktakingId;
    QList<StocktakingProductModel> products;
    double totalDifferenceCost = 0;
    double countedValue = 0;
    bool isLoading = true;
    QString stocktakingStatus = QStringLiteral("pending");
    QList<StocktakingEmployeeModel> employees;

    void onInit() override;
    void onClose() override;

    std::optional<QString> organizationId() const;
    std::optional<QString> currentEmployeeId() const { return currentEmployeeId_; }
    std::optional<StocktakingEmployeeModel> currentUserStocktakingEmployee() const;
    bool isApproved() const { return stocktakingStatus.toLower() == QStringLiteral("approved"); }
    QList<StocktakingProductModel> filteredProducts(const QString &search) const;
    // Employees whose status is exactly "ready" or "approved" (as stored, case-sensitive).
    int readyCount() const;
    QList<StocktakingProductModel> linesForProductIds(const QSet<QString> &productIds) const;
    // Sets an assigned employee's readiness where the current role may: nothing once the
    // stocktaking is approved; a manager any row; anyone else only their own row, and only to
    // "ready". A refusal or a failed write answers false.
    QCoro::Task<bool> setEmployeeStatus(QString rowId, QString status);
    QCoro::Task<bool> markMyselfReady();
    // Puts the current employee back to "pending" before a change; false when they are not
    // assigned or the write failed.
    QCoro::Task<bool> ensureCurrentUserPendingForEdit();
    QCoro::Task<LineFormGate> gateLineForm(bool isNewLine);
    // The current role's type (the acting operator applied) is "manager"; tests may replace it.
    std::function<bool()> isManager;

    QCoro::Task<void> _resolveCurrentEmployeeId();
    void _startWatchingProducts();
    void _startWatchingStocktaking();
    void _startWatchingEmployees();
    // One pass over the lines: both totals.
    void _onProducts(const QList<StocktakingProductModel> &lines);

signals:
    void changed();

private:
    void cancelAll();

    QPointer<AuthController> auth_;
    StocktakingService &service_;
    std::optional<QString> currentEmployeeId_;
    QPointer<StocktakingDetailsWatch> productsWatch_;
    QPointer<StocktakingDetailsWatch> stocktakingWatch_;
    QPointer<StocktakingDetailsWatch> employeesWatch_;
    QMetaObject::Connection operatorConnection_;
    int resolveGeneration_ = 0;
};
