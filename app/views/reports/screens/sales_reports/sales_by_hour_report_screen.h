#pragma once

#include "controllers/reports/sales_by_hour_report_controller.h"
#include "core/localization/app_language.h"
#include "models/reports/sales_by_hour_report_model.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

// The six columns of the sales-by-hour table and export.
QStringList salesByHourColumns(AppLanguage language);
// The hour's slot in twelve-hour form with the language's day-half markers.
QString salesByHourLabel(AppLanguage language, int hour);
// Part of total in per cent with one decimal; "-" unless the total is above 0.005.
QString salesByHourShare(double part, double total);
// The six cells of an hour, in column order; the share against the period's net sales.
QStringList salesByHourCells(AppLanguage language, const SalesByHourBucket &bucket, double totalNet);
// "-", or the peak hour's label and its invoice count (or its net) in brackets.
QString salesByHourPeakInvoicesText(AppLanguage language, const SalesByHourReportData &data);
QString salesByHourPeakNetText(AppLanguage language, const SalesByHourReportData &data);
// One row per active hour, in hour order; none without an active hour.
QList<QStringList> salesByHourExportRows(AppLanguage language, const SalesByHourReportData &data);
QString salesByHourExportTitle(AppLanguage language, const SalesByHourReportData &data, std::optional<QDate> from,
                               const QString &presetKey, std::optional<QDate> to);
// The 24 bars of the invoice counts (or of the nets), the peak of the shown metric highlighted.
CustomBarChart::Args salesByHourChartArgs(AppLanguage language, const SalesByHourReportData &data, bool showNetSales,
                                          bool desktop, double availableWidth);

// The sales of a period spread over the hours of the day: the preset chips, the four key figures
// with the peak hours, the chart over the 24 hours and one line per active hour (a table on desktop,
// cards otherwise), with column choice and export.
class SalesByHourReportScreen : public SalesPeriodReportScreen {
    Q_OBJECT
public:
    explicit SalesByHourReportScreen(QWidget *parent = nullptr);

    SalesByHourReportController *controller() const { return controller_; }
    bool showNetSales() const { return showNetSales_; }
    void setShowNetSales(bool net);
    CustomBarChart *chart() const;

    QCoro::Task<void> _handleExport(QString kind);

protected:
    QString pageTitle() const override;
    QWidget *body(bool desktop) override;

private:
    QWidget *chartCard(const SalesByHourReportData &data, bool desktop);

    QPointer<SalesByHourReportController> controller_;
    bool showNetSales_ = false;
};
