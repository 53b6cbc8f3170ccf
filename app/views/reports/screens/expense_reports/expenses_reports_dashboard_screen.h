#pragma once

#include "controllers/reports/expense_report_controller.h"
#include "models/reports/report_entity.h"
#include "views/reports/screens/date_filtered_report_screen.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

// The expenses of a date range: four key figures, the monthly trend and the largest names (both over
// every type of the range), and the list of expenses with their attachments, which the type filter
// narrows and the export writes.
class ExpensesReportsDashboardScreen : public DateFilteredReportScreen {
    Q_OBJECT
public:
    explicit ExpensesReportsDashboardScreen(QWidget *parent = nullptr);

    ExpenseReportController *controller() const { return _controller; }

    // Texts and cells.
    static QStringList _columns();
    // A stored expense name as it reads in the language shown (label_tables: expenseNameLabel).
    static QString _shownName(const QString &stored);
    static QString _formatExpenseTypeLabel(const QString &key);
    static QString _expenseTypeFromDisplay(const QString &label);
    static QString _formatDateTime(const std::optional<QDateTime> &at);
    // The eight cell texts of a row, or of the placeholder row without one.
    static QStringList _buildRowData(const std::optional<ExpenseReportRowModel> &row);
    // One of those texts, by the column's place.
    static QString _cell(const ExpenseReportRowModel &row, int column);
    // The desktop table's texts of a row: the attachment's text cut under its thumbnail.
    static QStringList _tableCells(const std::optional<ExpenseReportRowModel> &row);
    static QString _tableCell(QString text, int column);
    static QList<QStringList> _exportRows(const QList<ExpenseReportRowModel> &rows);
    static ReportCardData _buildCard(const ExpenseReportRowModel &row);
    static std::optional<QDate> _parseDate(const QString &text);
    QList<Report> _buildReports() const;
    // What the run rate counts, which can exceed the amount spent in the period.
    static QString _runRateNote();
    // The desktop table's rows, made as the table draws them.
    TableRowSource _desktopTableSource() const;
    // One entry per cell, row after row: only the attachment cell of a row with an attachment holds
    // the thumbnail.
    QList<QPointer<QWidget>> _buildValueWidgets(QWidget *parent) const;
    // The thumbnail of an attachment text; none for a blank text (the cell keeps its text).
    static QWidget *_buildAttachmentWidget(const QString &text, QWidget *parent);
    static bool _isRemoteImage(const QString &text);

    // The charts.
    QWidget *_trendChart(QWidget *parent) const;
    QWidget *_topExpensesChart(QWidget *parent) const;
    static QWidget *_chartCard(QWidget *child, const QString &title, QWidget *parent);
    static QWidget *_emptyChart(QWidget *parent);
    static double _niceMaxY(double x);
    static QString _compact(double value);
    static QString _monthLabel(const QString &ym);
    // What the trend chart is drawn with; none when it shows the empty card.
    static std::optional<CustomBarChart::Args> trendChartArgs(const QList<ExpenseMonthlyPointModel> &trend);

    QCoro::Task<void> _openFilterDialog() override;
    QCoro::Task<void> _handleExport(QString kind) override;

protected:
    Frame frame() const override;
    QWidget *body(bool desktop) override;

private:
    QPointer<ExpenseReportController> _controller;
};
