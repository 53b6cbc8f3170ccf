#pragma once

#include "controllers/reports/top_selling_items_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/top_selling_items_sort.h"
#include "core/widgets/desktop_table_metrics.h"
#include "models/reports/top_selling_items_report_models.h"
#include "views/reports/widgets/report_card_data.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class CustomReportMovementLowerSection;
class MyTextField;
class QHBoxLayout;
class QLabel;

using RankedTopSellingItem = RankedRow<TopSellingItemRowModel>;

// The seven columns of the top selling items table and export.
QStringList topSellingItemsColumns(AppLanguage language);
// What the report's net sales counts, where the sales movement counts invoice totals.
QString topSellingNetSalesNote(AppLanguage language);
// The seven cells of a ranked row; "-" for a missing name or barcode.
QStringList topSellingItemsCells(const RankedTopSellingItem &ranked);
ReportCardData topSellingItemsCard(AppLanguage language, const QStringList &columns, const RankedTopSellingItem &ranked);
// The rows ranked in the order, then narrowed to those whose name or barcode holds the search text:
// a found row keeps its rank in the full list.
QList<RankedTopSellingItem> topSellingItemsShownRows(const QList<RankedTopSellingItem> &ranked, const QString &search);
// The desktop table of the shown rows, or one row of "-" without any; a row's cells are made when the
// table draws it (thousands of items are ranked, a screenful is shown).
TableRowSource topSellingItemsTable(AppLanguage language, const QList<RankedTopSellingItem> &shown);
// Every row ranked in the order, as cells: the search does not narrow the export.
QList<QStringList> topSellingItemsExportRows(const QList<TopSellingItemRowModel> &rows, TopSellingItemsSort order);
QString topSellingItemsExportTitle(AppLanguage language, std::optional<QDate> from, const QString &presetKey,
                                   std::optional<QDate> to);
QString topSellingItemsSortLabel(AppLanguage language, TopSellingItemsSort order);

// The products sold in a period, ranked: the preset chips, three key figures, the order menu and, on
// desktop, a search over the loaded rows; a table on desktop, cards otherwise, with export.
class TopSellingItemsReportsScreen : public SalesPeriodReportScreen {
    Q_OBJECT
public:
    explicit TopSellingItemsReportsScreen(QWidget *parent = nullptr);

    TopSellingItemsReportController *controller() const { return controller_; }
    TopSellingItemsSort sort() const { return sort_; }
    void setSort(TopSellingItemsSort order);
    MyTextField *searchField() const { return searchField_; }
    // The ranked rows the desktop table shows now.
    const QList<RankedTopSellingItem> &shownRows() const { return shown_; }

    QCoro::Task<void> _handleExport(QString kind);

protected:
    QString pageTitle() const override;
    QWidget *body(bool desktop) override;
    void afterRebuild() override;

private:
    void _onSearchChanged();
    void updateNote();
    QWidget *sortButton(QWidget *parent);

    QPointer<TopSellingItemsReportController> controller_;
    MyTextField *searchField_ = nullptr;
    QWidget *searchRow_ = nullptr;
    QHBoxLayout *searchLine_ = nullptr;
    QPointer<QWidget> searchSort_;
    TopSellingItemsSort sort_ = TopSellingItemsSort::quantityHigh;
    bool searching_ = false;
    QList<RankedTopSellingItem> ranked_;
    QList<RankedTopSellingItem> shown_;
    QPointer<CustomReportMovementLowerSection> lower_;
    QPointer<QLabel> note_;
};
