#pragma once

#include "bindings/lifecycle.h"
#include "controllers/reports/report_attempt.h"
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

// What the report controllers share: the loading flag and error text, the right to see
// the report (checked at every load, before any query) and the newest-load rule: every load takes a
// new generation and only the newest may change the data, the error text and the loading flag.
class ReportControllerBase : public QObject, public Lifecycle {
    Q_OBJECT
public:
    // The report right the loads check, e.g. "reports_sales", "reports_items" or "reports_inventory".
    explicit ReportControllerBase(QString permission, QObject *parent = nullptr);

    Observable<bool> isLoading{false};
    Observable<QString> errorMessage;

    // Whether the signed-in user or the terminal operator may see this report; by default the sign-in
    // service's report right (none without a sign-in service).
    std::function<bool()> canViewReport;
    static bool hasReportPermission(const QString &permission);

signals:
    // The controller's state changed: bound screens rebuild.
    void changed();

protected:
    // Starts a load: a new generation, the loading flag on, no error text. Without the right the data
    // are emptied, the error text is the access-denied message, the flag is off and none is returned:
    // the caller runs no query.
    std::optional<int> _beginLoad();
    bool _isCurrent(int generation) const { return generation == generation_; }
    // Ends the load of that generation when it is still the newest: a failure's text is stored (after
    // emptying the data when asked to) and the loading flag goes off.
    void _finish(int generation, const QString &error, bool clearOnFailure);
    virtual void _clearData() {}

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

private:
    QString permission_;
    int generation_ = 0;
};

