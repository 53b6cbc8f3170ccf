#pragma once

#include "controllers/reports/report_controller_base.h"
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

// What the sales report controllers share beyond the report frame (loading flag, error text, the
// right checked at every load, the newest-load rule): the range and the payment-method tokens.
class SalesReportControllerBase : public ReportControllerBase {
    Q_OBJECT
public:
    explicit SalesReportControllerBase(QObject *parent = nullptr);

    Observable<std::optional<QDate>> fromDate;
    Observable<std::optional<QDate>> toDate;
    Observable<QStringList> selectedPaymentMethods; // "cash", "bank", "debt"

    // Whether the signed-in user or the terminal operator may see the sales reports; read at every
    // load. By default the sign-in service's "reports_sales" right (none without one).
    std::function<bool()> &canViewSalesReports = canViewReport;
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

protected:
    // Ends the load of that generation when it is still the newest.
    void _endLoad(int generation) { _finish(generation, QString(), false); }
    std::optional<QStringList> _tokens() const;
    void _setFilter(std::optional<QDate> from, std::optional<QDate> to, QStringList methods);
    template <typename T>
    using Outcome = ReportOutcome<T>;
    template <typename T>
    static QCoro::Task<Outcome<T>> _attempt(QCoro::Task<T> task)
    {
        return attemptReport(std::move(task));
    }
};
