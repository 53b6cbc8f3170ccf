#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/observable.h"
#include "models/reports/report_chart_data.h"
#include "models/reports/sales_movement_report_data_model.h"

#include <QCoroTask>
#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

// What the sales report controllers share: the loading flag and error text, the range and the
// payment-method tokens, the right to see sales reports (checked at every load), and the newest-load
// rule (a load started later wins; only the newest ends the loading flag).
class SalesReportControllerBase : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit SalesReportControllerBase(QObject *parent = nullptr);

    Observable<bool> isLoading{false};
    Observable<QString> errorMessage;
    Observable<std::optional<QDate>> fromDate;
    Observable<std::optional<QDate>> toDate;
    Observable<QStringList> selectedPaymentMethods; // "cash", "bank", "debt"

    // Whether the signed-in user or the terminal operator may see the sales reports; read at every
    // load. By default the sign-in service's "reports_sales" right (none without one).
    std::function<bool()> canViewSalesReports;
    static bool hasSalesReportPermission();

    // The chart helpers of the sales report controllers: the axis top (1.2 × the largest value, 10
    // when none is above 0), one rounded bar per point (one zero bar for none), the truncated labels
    // ("-" for none), and a legend entry.
    static double _resolveMaxY(const QList<SalesChartPointModel> &points);
    static QList<BarChartGroupData> _barGroups(const QList<SalesChartPointModel> &points, const QColor &color);
    static QStringList _bottomTitles(const QList<SalesChartPointModel> &points);

    // The row at the index held between the first and the last; none for no rows.
    template <typename T>
    static std::optional<T> clampedRow(const QList<T> &rows, int index)
    {
        if (rows.isEmpty())
            return std::nullopt;
        return rows.at(std::clamp(index, 0, int(rows.size()) - 1));
    }

signals:
    // The controller's state changed: bound screens rebuild.
    void changed();

protected:
    // Starts a load: a new generation, the loading flag on, no error text. Without the right to see
    // sales reports the data are emptied, the error text is the access-denied message, the flag is
    // off and none is returned: the caller runs no query.
    std::optional<int> _beginLoad();
    bool _isCurrent(int generation) const { return generation == generation_; }
    // Ends the load of that generation when it is still the newest.
    void _endLoad(int generation);
    std::optional<QStringList> _tokens() const;
    void _setFilter(std::optional<QDate> from, std::optional<QDate> to, QStringList methods);
    virtual void _clearData() = 0;

    // What a load brought: the report, or the text of its failure.
    template <typename T>
    struct Outcome {
        std::optional<T> value;
        QString error;
    };
    template <typename T>
    static QCoro::Task<Outcome<T>> _attempt(QCoro::Task<T> task)
    {
        Outcome<T> outcome;
        try {
            outcome.value = co_await std::move(task);
        } catch (const std::exception &e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        co_return outcome;
    }
    // Ends the load of that generation: a failure's text is stored, after emptying the data when
    // asked to; the loading flag goes off.
    void _finish(int generation, const QString &error, bool clearOnFailure);

private:
    int generation_ = 0;
};
