#pragma once

#include "bindings/lifecycle.h"
#include "services/stocktaking/stocktaking_service.h"

#include <QObject>
#include <QPointer>

#include <optional>

class AuthController;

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
    QCoro::Task<bool> setEmployeeStatus(QString rowId, QString status);
    QCoro::Task<bool> markMyselfReady();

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
