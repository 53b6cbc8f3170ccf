#pragma once

#include "controllers/reports/general_employee_report_controller.h"
#include "core/localization/app_language.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The details of one employee of the general employee report, opened from the employee's card: four
// titled sections of what the report row knows, the profit of the employee's invoices in period 1,
// the net sales month by month, and the way on to the employee's account statement. It is a
// snapshot of the row, the range and the profit row when it opens; only the monthly chart, read once,
// fills in later.
class EmployeeDetailsSheet : public QWidget {
    Q_OBJECT
public:
    using Day = std::optional<QDate>;
    using FetchTrend = std::function<QCoro::Task<QList<EmployeeMonthlyPoint>>(QString employeeId, Day from, Day to, QString userId)>;
    struct Line {
        QString label;
        QString value;
    };
    struct Section {
        QString title;
        QList<Line> lines;
    };

    EmployeeDetailsSheet(const GeneralEmployeeReportModel &row, const EmployeeDateRange &range,
                         std::optional<EmployeeProfitRow> profit, QList<InvoiceProfitRow> invoices, bool inSheet,
                         QWidget *parent = nullptr);

    // Shows the sheet on the window's modal layer (a dialog on desktop, else a bottom sheet of 78 %
    // of the height) and returns at once.
    static void show(QWidget *context, const GeneralEmployeeReportModel &row, const GeneralEmployeeReportController &controller);

    // The four sections of the row, in the language.
    static QList<Section> sections(AppLanguage language, const GeneralEmployeeReportModel &row);
    // "2024-03" gives "3/24"; a key without "-" is its own label.
    static QString _monthLabel(const QString &key);
    // The months drawn: those whose net sales are not exactly 0, in order.
    static QList<EmployeeMonthlyPoint> drawnMonths(const QList<EmployeeMonthlyPoint> &points);
    static CustomBarChart::Args trendChartArgs(const QList<EmployeeMonthlyPoint> &drawn);

    // Takes the monthly trend query's place in tests.
    static FetchTrend &trendSourceForTests();

    bool trendLoaded() const { return trendLoaded_; }

private:
    QWidget *_buildSectionCard(const QString &title, const QList<Line> &lines);
    QWidget *_buildSectionTitle(const QString &title);
    QWidget *_buildValueRow(const QString &label, const QString &value);
    QWidget *_buildEmployeeProfitCard();
    QWidget *_buildEmployeeMiniTrend();
    QCoro::Task<void> _loadTrend(Day from, Day to);
    void _openStatement();

    GeneralEmployeeReportModel row_;
    std::optional<EmployeeProfitRow> profit_;
    QList<InvoiceProfitRow> invoices_;
    QWidget *trendBox_ = nullptr;
    bool trendLoaded_ = false;
};
