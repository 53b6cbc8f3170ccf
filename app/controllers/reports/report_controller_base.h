#pragma once

#include "controllers/reports/report_data_controller.h"
#include "core/utils/observable.h"

#include <QCoroTask>

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The load a report controller is running under a key: an unforced load with the same key joins it
// instead of running its queries again.
class SharedReportLoad {
public:
    // The running load's completion when one runs under the key.
    std::optional<QFuture<void>> join(const QString &key) const;
    // Registers a new load under the key; its token ends it with finish.
    std::shared_ptr<QPromise<void>> start(const QString &key);
    // Completes the load; it stops being joinable when it is still the registered one.
    void finish(const std::shared_ptr<QPromise<void>> &load);

private:
    QString key_;
    std::shared_ptr<QPromise<void>> load_;
};

// The report data controller of one report right (the loading flag, the error text, the right read
// at every load and the newest-load rule come from ReportDataController), with what the stock report
// controllers add: a load ended with or without emptying the data, lists replaced even when they
// compare equal, and loads shared under a key.
class ReportControllerBase : public ReportDataController {
    Q_OBJECT
public:
    // The report right the loads check, e.g. "reports_items" or "reports_inventory".
    explicit ReportControllerBase(QString permission, QObject *parent = nullptr);

    // Whether the signed-in user or the terminal operator may see this report; by default the sign-in
    // service's report right (none without a sign-in service).
    std::function<bool()> &canViewReport = canView;
    static bool hasReportPermission(const QString &permission);

protected:
    // Ends the load of that generation when it is still the newest: a failure's text is stored (after
    // emptying the data when asked to) and the loading flag goes off.
    void _finish(int generation, const QString &error, bool clearOnFailure);
    void _clearData() override {}

    // Sets an observable list and tells its readers even when the new rows compare equal to the old
    // ones (report records compare by identity fields, not by every value).
    template <typename T>
    static void _replace(Observable<T> &observable, T value)
    {
        observable.mutableValue() = std::move(value);
        observable.refresh();
    }

    // The fetch of a shared load: it runs under the generation and ends the load with
    // SharedReportLoad::finish.
    using SharedFetch = std::function<QCoro::Task<void>(int generation, std::shared_ptr<QPromise<void>> load)>;
    // Unless forced, joins the load running under the key; otherwise begins a new load (the right is
    // checked first) and completes when its fetch has ended.
    QCoro::Task<void> _loadShared(SharedReportLoad &inFlight, QString key, bool forceRefresh, SharedFetch fetch);
};

