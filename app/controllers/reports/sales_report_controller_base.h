#pragma once

#include "bindings/lifecycle.h"
#include "controllers/reports/report_data_controller.h"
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
class SalesReportControllerBase : public ReportDataController {
    Q_OBJECT
public:
    explicit SalesReportControllerBase(QObject *parent = nullptr);

    Observable<std::optional<QDate>> fromDate;
    Observable<std::optional<QDate>> toDate;
    Observable<QStringList> selectedPaymentMethods; // "cash", "bank", "debt"

    // Whether the signed-in user or the terminal operator may see the sales reports; read at every
    // load. By default the sign-in service's "reports_sales" right (none without one).
    std::function<bool()> &canViewSalesReports = canView;
    static bool hasSalesReportPermission();

    // The chart helpers of the sales report controllers: the axis top (1.2 × the largest value, 10
    // when none is above 0), one rounded bar per point (one zero bar for none), the truncated labels
    // ("-" for none), and a legend entry.
    static double _resolveMaxY(const QList<SalesChartPointModel> &points);
    static QList<BarChartGroupData> _barGroups(const QList<SalesChartPointModel> &points, const QColor &color);
    static QStringList _bottomTitles(const QList<SalesChartPointModel> &points);
    // The whole labels, trimmed ("-" for none): the screens' bar titles, which the chart wraps in
    // their slots, cuts only where they do not fit and shows whole when hovered.
    static QStringList _bottomNames(const QList<SalesChartPointModel> &points);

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
    void _endLoad(int generation);
    std::optional<QStringList> _tokens() const;
    void _setFilter(std::optional<QDate> from, std::optional<QDate> to, QStringList methods);

    // What a load brought: the report, or the text of its failure.
    template <typename T>
    using Outcome = ReportDataController::Outcome<T>;
    template <typename T>
    static QCoro::Task<Outcome<T>> _attempt(QCoro::Task<T> task)
    {
        return ReportDataController::attempt(std::move(task));
    }
    // Ends the load of that generation: a failure's text is stored, after emptying the data when
    // asked to; the loading flag goes off.
    void _finish(int generation, const QString &error, bool clearOnFailure);
};
