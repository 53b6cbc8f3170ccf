#include "controllers/reports/sales_report_controller_base.h"

#include "core/utils/model_utils.h"

SalesReportControllerBase::SalesReportControllerBase(QObject *parent)
    : ReportControllerBase(QStringLiteral("reports_sales"), parent)
{
}

bool SalesReportControllerBase::hasSalesReportPermission()
{
    return hasReportPermission(QStringLiteral("reports_sales"));
}

std::optional<QStringList> SalesReportControllerBase::_tokens() const
{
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
    return top > 0 ? top * 1.2 : 10;
}

QList<BarChartGroupData> SalesReportControllerBase::_barGroups(const QList<SalesChartPointModel> &points, const QColor &color)
{
    constexpr double kWidth = 18;
    constexpr double kRadius = 4;
    if (points.isEmpty())
        return {BarChartGroupData{0, {BarChartRodData{0, color, kWidth, kRadius}}}};
    QList<BarChartGroupData> groups;
    groups.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i)
        groups.append(BarChartGroupData{int(i), {BarChartRodData{points.at(i).value, color, kWidth, kRadius}}});
    return groups;
}

QStringList SalesReportControllerBase::_bottomTitles(const QList<SalesChartPointModel> &points)
{
    if (points.isEmpty())
        return {QStringLiteral("-")};
    QStringList titles;
    titles.reserve(points.size());
    for (const SalesChartPointModel &p : points)
        titles.append(truncateChars(p.label));
    return titles;
}
