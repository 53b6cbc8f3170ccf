#pragma once

#include "controllers/reports/per_item_profitability_report_controller.h"
#include "models/reports/report_entity.h"
#include "views/reports/screens/date_filtered_report_screen.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The profit of every item sold in a date range: revenue, cost, gross profit, its share of the
// invoice discounts, net profit, margin, invoices and returns, with four totals above the list, the
// provisional notice while the first sync runs, and a warning about the items whose cost is not
// worked out yet (opening their list).
class PerItemProfitabilityReportScreen : public DateFilteredReportScreen {
    Q_OBJECT
public:
    explicit PerItemProfitabilityReportScreen(QWidget *parent = nullptr);
    ~PerItemProfitabilityReportScreen() override;

    PerItemProfitabilityReportController *controller() const { return _controller; }
    bool syncing() const { return _syncing; }

    static QStringList _columns();
    static QString _margin(std::optional<double> value);
    // The twelve cell texts of a row, or of the placeholder row without one.
    static QStringList _buildRowData(const std::optional<PerItemProfitRowModel> &row);
    // One of those texts, by the column's place.
    static QString _cell(const PerItemProfitRowModel &row, int column);
    static QList<QStringList> _exportRows(const QList<PerItemProfitRowModel> &rows);
    static ReportCardData _buildCard(const PerItemProfitRowModel &row);
    static std::optional<QDate> _parseDate(const QString &text);
    QList<Report> _buildSummaryCards() const;
    // What every margin of the report is taken over, the margin card's tooltip.
    static QString _marginNote();
    // The desktop table's rows, made as the table draws them.
    TableRowSource _desktopTableSource() const;
    QWidget *_missingCostWarning(int count, QWidget *parent);
    // Opens the items without cost with the report's range and counts; their refresh reloads the report.
    void openItemsWithoutCost();

    QCoro::Task<void> _openFilterDialog() override;
    QCoro::Task<void> _handleExport(QString kind) override;

protected:
    Frame frame() const override;
    QWidget *body(bool desktop) override;

private:
    void _watchSyncState();

    QPointer<PerItemProfitabilityReportController> _controller;
    bool _syncing = false;
    std::function<void()> _syncListenerDisposer;
};
