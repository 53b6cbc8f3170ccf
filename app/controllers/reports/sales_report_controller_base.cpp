/*
 * Supplies the permission check, filter state, load ending and chart helpers that sales report
 * controllers build on. A load passes its generation to _finish(), and a generation that is no
 * longer the newest changes nothing. The chart helpers are static and work only on the points
 * given, so bars and labels match by position.
 */
#include "controllers/reports/sales_report_controller_base.h"

#include "bindings/registry.h"
#include "core/utils/model_utils.h"
#include "services/auth/auth_service.h"

SalesReportControllerBase::SalesReportControllerBase(QObject *parent)
    : ReportDataController(&SalesReportControllerBase::hasSalesReportPermission, parent)
{
}

bool SalesReportControllerBase::hasSalesReportPermission()
{
    // Without a registry or a registered sign-in service the right is refused, and get() is not
    // reached.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return false;
    return Registry::instance().get<AuthService>().hasReportPermission(QStringLiteral("reports_sales"));
}

void SalesReportControllerBase::_finish(int generation, const QString &error, bool clearOnFailure)
{
    if (!_isCurrent(generation))
        return;
    if (!error.isNull()) {
        // This runs the subclass's own _clearData(). The error text is set after it, so clearing
        // cannot wipe the new message.
        if (clearOnFailure)
            _clearData();
        errorMessage.set(error);
    }
    _endLoad(generation);
}

void SalesReportControllerBase::_endLoad(int generation)
{
    if (!_isCurrent(generation))
        return;
    isLoading.set(false);
    emit changed();
}

std::optional<QStringList> SalesReportControllerBase::_tokens() const
{
    // An empty choice is sent as no list at all, not as a list that matches nothing.
    if (selectedPaymentMethods.get().isEmpty())
        return std::nullopt;
    return selectedPaymentMethods.get();
}

void SalesReportControllerBase::_setFilter(std::optional<QDate> from, std::optional<QDate> to, QStringList methods)
{
    fromDate.set(from);
    toDate.set(to);
    selectedPaymentMethods.set(std::move(methods));
}

double SalesReportControllerBase::_resolveMaxY(const QList<SalesChartPointModel> &points)
{
    if (points.isEmpty())
        return 10;
    double top = 0;
    for (const SalesChartPointModel &p : points)
        top = std::max(top, p.value);
    // A top of 50 gives 60, which leaves room above the highest bar. The fixed 10 keeps the axis
    // from having no height.
    return top > 0 ? top * 1.2 : 10;
}

QList<BarChartGroupData> SalesReportControllerBase::_barGroups(const QList<SalesChartPointModel> &points, const QColor &color)
{
    constexpr double kWidth = 18;
    constexpr double kRadius = 4;
    // The single zero bar pairs with the single "-" that _bottomNames() gives for no points.
    if (points.isEmpty())
        return {BarChartGroupData{0, {BarChartRodData{0, color, kWidth, kRadius}}}};
    QList<BarChartGroupData> groups;
    groups.reserve(points.size());
    // The group's number is the point's index, the same position its name has in _bottomNames().
    for (qsizetype i = 0; i < points.size(); ++i)
        groups.append(BarChartGroupData{int(i), {BarChartRodData{points.at(i).value, color, kWidth, kRadius}}});
    return groups;
}

QStringList SalesReportControllerBase::_bottomNames(const QList<SalesChartPointModel> &points)
{
    if (points.isEmpty())
        return {QStringLiteral("-")};
    QStringList names;
    names.reserve(points.size());
    for (const SalesChartPointModel &p : points)
        names.append(p.label.trimmed());
    return names;
}

QStringList SalesReportControllerBase::_bottomTitles(const QList<SalesChartPointModel> &points)
{
    // Built from the full names, so both lists have the same length and order.
    QStringList titles = _bottomNames(points);
    for (QString &title : titles)
        title = truncateChars(title);
    return titles;
}
