#pragma once

#include "controllers/reports/general_employee_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/coalesced_call.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class EmployeeCardGrid;
class MyTextField;
class QLabel;
class QVBoxLayout;

// One slice of the sales share donut.
struct _DonutSlice {
    QString label;
    double value = 0;
    double percent = 0;
    QColor color;
};

// The general employee report: the period chips and dialog, three headline figures (or the two
// periods compared), the net sales chart, the sales share donut, the profit of each employee's
// invoices, and one card per employee with the chosen columns; the search, the column chooser and the
// export. A card opens the employee's details sheet.
class GeneralEmployeeReportScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit GeneralEmployeeReportScreen(QWidget *parent = nullptr);
    ~GeneralEmployeeReportScreen() override;

    void readRoleGates() override;
    GeneralEmployeeReportController *controller() const { return _controller; }
    MyTextField *searchField() const { return _searchController; }
    bool canExport() const { return _canExport; }
    bool canView() const { return canView_; }
    const QStringList &selectedColumns() const { return _selectedColumns; }
    void setSelectedColumns(const QStringList &columns);

    QCoro::Task<void> _openFilterDialog();
    QCoro::Task<void> _handleExport(QString kind);
    void _showEmployeeDetailsSheet(const GeneralEmployeeReportModel &model);

    // The axis top: 10 for nothing above 0, else the smallest multiple of half the leading power of
    // ten not below the value.
    static double _niceMaxY(double x);
    // Axis labels: "1.5k", "25k", "2.5M"; below a thousand no decimals.
    static QString _compact(double value);
    static QString _barTitle(const QString &name);
    // The value axis of the sales charts: the nice top of the largest value, five levels, compact labels.
    static void _setSalesAxis(CustomBarChart::Args &args, double largest);
    static QString _topPerformerText(const std::optional<GeneralEmployeeReportModel> &row);
    // What "Total Invoices" counts, beside the sales movement report's count of invoices.
    static QString _invoicesNote(AppLanguage language);
    // The nine column titles, and one row's title–value pairs, in the language.
    static QStringList _tableColumns(AppLanguage language);
    static QList<QPair<QString, QString>> _employeeRows(AppLanguage language, const GeneralEmployeeReportModel &row);
    // The export rows of the shown employees cut to the visible columns.
    static QPair<QStringList, QList<QStringList>> _exportTable(AppLanguage language, const QList<GeneralEmployeeReportModel> &rows,
                                                              const QStringList &selected);
    // The slices of the share chart: one per point, then "Other" for a rest above 0.01.
    static QList<_DonutSlice> _shareSlices(const QList<EmployeeSalesPoint> &points, double salesTotal, bool dark);
    static CustomBarChart::Args _netSalesChartArgs(const QList<EmployeeSalesPoint> &points);
    static CustomBarChart::Args _compareChartArgs(const QList<EmployeeComparePoint> &records);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void rebuildChips();
    void rebuildFigures();
    void rebuildProfit();
    void rebuildHeader();
    void rebuildList();
    QWidget *figuresStrip(QWidget *parent);
    QWidget *netSalesChart(QWidget *parent);
    QWidget *shareChart(QWidget *parent);

    QPointer<GeneralEmployeeReportController> _controller;
    MyTextField *_searchController = nullptr;
    QStringList _selectedColumns;
    bool _canExport = false;
    bool canView_ = false;
    std::optional<bool> builtDesktop_;
    QVBoxLayout *root_ = nullptr;
    QWidget *page_ = nullptr;
    QWidget *chips_ = nullptr;
    QWidget *figures_ = nullptr;
    QWidget *profit_ = nullptr;
    QWidget *header_ = nullptr;
    QWidget *list_ = nullptr;
    // The cards of all rows, made for these rows and columns, placed or hidden by the search.
    QPointer<EmployeeCardGrid> cardsGrid_;
    QPointer<QLabel> cardsEmpty_; // the line of a search that matches no one, made at the first such search
    QList<GeneralEmployeeReportModel> cardsFor_;
    QStringList cardsColumns_;
    CoalescedCall rebuildLater_{this, [this] { rebuild(); }};
    CoalescedCall chipsLater_{this, [this] { rebuildChips(); }};
    CoalescedCall figuresLater_{this, [this] { rebuildFigures(); }};
    CoalescedCall profitLater_{this, [this] { rebuildProfit(); }};
    CoalescedCall listLater_{this, [this] { rebuildList(); }};
};
