#pragma once

#include "core/utils/stagnant_items.h"
#include "models/reports/stagnant_items_report_data.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QToolButton;
class QVBoxLayout;
class StagnantItemsReportController;
struct Report;

// The texts and cells of the slow-moving items report, shared by its table, cards and export.
class SlowMovingItemsReport {
public:
    SlowMovingItemsReport() = delete;
    static QString title();
    static QStringList columns();
    static QStringList cells(const StagnantItemRowModel &row);
    static QString days(std::optional<int> n);
    static QString presetText(int days);
    static QString allTime();
    // The bar title of a product: trimmed, "-" when empty, longer than 10 characters cut to 9 and "…".
    static QString chartLabel(const QString &name);
    static QString windowLabel(std::optional<int> days, std::optional<QDateTime> from, std::optional<QDateTime> to);
    static QString exportTitle(std::optional<QDateTime> from, std::optional<QDateTime> to, std::optional<int> days);
    static QList<QStringList> exportRows(const QList<StagnantItemRowModel> &rows);
    // The totals' cards; "…" for each figure while they are not yet known (the rows still filling in).
    static QList<Report> summaryCards(const StagnantItemsSummaryModel &summary, bool canViewCost, bool known = true);
    // The top of the chart's value axis for its largest value.
    static double chartTop(double largest);
};

// The slow-moving items: their stock, last sale and idle days under a preset window or a custom
// range, two key figures, a paged chart of the most idle items and export.
class SlowMovingItemsReportScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit SlowMovingItemsReportScreen(StagnantItemsReportController *controller = nullptr, QWidget *parent = nullptr);
    ~SlowMovingItemsReportScreen() override;

    void readRoleGates() override;
    QCoro::Task<void> _openFilterDialog();
    QCoro::Task<void> _handleExport(QString kind);
    // Applies a filter dialog's result ("days", "from", "to", "reset") in the documented order.
    QCoro::Task<void> applyFilterResult(QVariantMap result);

    bool exportGate() const { return canExport_; }
    bool costGate() const { return canViewCost_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    // Redraws one event-loop turn later, so that no control is deleted under its own signal.
    void scheduleRender();
    QWidget *chart(int width);
    // The bars of the chart's page, in the card.
    QWidget *chartBars(QWidget *card, int width);
    static void setArrowState(QToolButton *arrow, bool enabled);
    // Puts the chart of the current page in place of the one shown.
    void renderChart();

    QPointer<StagnantItemsReportController> controller_;
    bool canExport_ = false;
    bool canViewCost_ = false;
    DateTextController from_;
    DateTextController to_;
    QStringList selectedColumns_;
    QVBoxLayout *content_ = nullptr;
    QWidget *body_ = nullptr;
    QPointer<QWidget> chart_;
};
