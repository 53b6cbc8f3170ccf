#pragma once

#include "core/utils/observable.h"
#include "core/utils/supplier_purchase_gap.h"
#include "core/utils/supplier_settlement.h"
#include "models/reports/supplier_sell_through_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The goods-movement tab's controller for one supplier: the chosen period, and of the deliveries
// bought in it what was sold, returned and issued, with the supplier's settlement and purchase gap.
// Owned by its tab, never registered. Loads are numbered: only the newest one writes its answer, its
// failure and the end of the loading flag.
class SupplierSellThroughController : public QObject {
    Q_OBJECT
public:
    using Dates = std::optional<QDate>;
    // The supplier, the days, and what the load's first rows are told to (see getSupplierSellThrough).
    using Fetch = std::function<QCoro::Task<SupplierSellThroughData>(QString, Dates, Dates, SupplierSellThroughFirstRows)>;

    explicit SupplierSellThroughController(QString supplierId, QObject *parent = nullptr);

    const QString supplierId;
    // The data source; replaced in tests.
    Fetch fetchSellThrough;

    Observable<bool> isLoading{false};
    // On while a load shows its first rows and still reads the rest: the loading flag is then off,
    // and the rows, summary and settlement take the whole answer at its end.
    Observable<bool> isFilling{false};
    Observable<QString> error;
    Observable<QString> presetKey{QStringLiteral("allTime")};
    Observable<Dates> from;
    Observable<Dates> to;
    Observable<SupplierSellThroughSummaryModel> summary{SupplierSellThroughSummaryModel::zero};
    Observable<QList<SupplierSellThroughRowModel>> rows;
    Observable<SupplierSettlement> settlement;
    Observable<SupplierPurchaseGap> purchaseGap;
    // The number of the latest load.
    int loadSeq = 0;

    QCoro::Task<void> load();
    QCoro::Task<void> applyPreset(QString key);
    QCoro::Task<void> applyCustomRange(Dates from, Dates to);
    QCoro::Task<void> resetPeriod();

signals:
    // Any field changed: the tab redraws.
    void changed();

private:
    QCoro::Task<void> _apply(Dates from, Dates to, QString key);
    void store(const SupplierSellThroughData &data);
};
