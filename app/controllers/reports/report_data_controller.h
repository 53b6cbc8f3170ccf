#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/observable.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// What a report data controller shares: the loading flag and error text, the right to see the report
// (read at every load: without it the data are emptied and the error text is the access-denied
// message), and load generations (a load started later wins; an older answer neither sets values nor
// ends the loading flag).
class ReportDataController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit ReportDataController(std::function<bool()> canView, QObject *parent = nullptr);

    Observable<bool> isLoading{false};
    // On while a load shows its first rows (and the figures it could have quickly) and still reads
    // the rest: the screen keeps what it shows and takes the rest in place at `filled`.
    Observable<bool> isFilling{false};
    Observable<QString> errorMessage;
    // Whether the signed-in user or the terminal operator may see the report.
    std::function<bool()> canView;

    // Ends once no load is filling in the rest behind its first rows (at once when none is), or when
    // the controller goes: what needs every row (an export, a print) waits on it.
    QCoro::Task<void> untilFilled();

    // The report rights of the signed-in user or terminal operator: the report key, and the cost
    // prices when asked for. False without a sign-in service.
    static bool hasReportRight(const QString &key, bool withCostPrices);

    // What a load brought: its value, or the text of its failure.
    template <typename T>
    struct Outcome {
        std::optional<T> value;
        QString error;
    };
    template <typename T>
    static QCoro::Task<Outcome<T>> attempt(QCoro::Task<T> task)
    {
        Outcome<T> outcome;
        try {
            outcome.value = co_await std::move(task);
        } catch (const std::exception &e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        co_return outcome;
    }

signals:
    // The controller's state changed: bound screens rebuild.
    void changed();
    // A load whose first rows were shown has read the rest: bound screens update what they show in
    // place (the search typed, the sort, the scroll and the focus stay) instead of rebuilding.
    void filled();

protected:
    // A new generation with the loading flag on and no error text; none (and the denial shown) when
    // the report may not be seen: the caller runs no query.
    std::optional<int> _beginLoad();
    bool _isCurrent(int generation) const { return generation == generation_; }
    // The loading flag off, after storing a failure's text when there is one.
    void _endLoad(const QString &error);
    // The first rows of the load of that generation are in (when it is still the newest): the
    // loading flag goes off and the filling flag on, and screens show them.
    void _showFirstRows(int generation);
    // The rest of that load is in: without a failure the filling flag goes off and `filled` is told;
    // a failure ends the load as _endLoad does (its text shown).
    void _endFill(int generation, const QString &error);
    virtual void _clearData() = 0;

private:
    int generation_ = 0;
};
