#pragma once

#include "views/reports/screens/categories/item_report_screen.h"

#include "core/utils/item_report_sorts.h"
#include "models/reports/current_item_report_model.h"

#include <QColor>
#include <QPointer>

#include <optional>

#include "controllers/reports/current_items_report_controller.h"
#include "views/reports/widgets/report_card_list.h"

// The current stock of every product record with its prices and value, the stock-level chips, the
// order, the total value at cost and export. Every cost figure shows only while cost prices may be
// seen (read at every build and at export).
class CurrentItemReportsScreen : public ItemReportScreen {
    Q_OBJECT
public:
    explicit CurrentItemReportsScreen(QVariantMap arguments = {}, QWidget *parent = nullptr);

    // The header's columns: ten, or eight without the cost columns.
    static QStringList columns(bool canViewCost);
    CurrentItemsSort sort() const { return sort_; }
    void setSort(CurrentItemsSort sort);
    // The rows the detail sheet keeps for the column choice.
    QStringList detailSelection() const;
    // With the cost view, a "Total" row of the item values before the column cut.
    ReportExportJob exportJob() const override;
    std::function<ReportExportJob()> exportJobMaker() const override;

protected:
    QString pageTitle() const override;
    void attach() override;
    void renderBody(QVBoxLayout *body) override;

private:
    QPointer<CurrentItemsReportController> controller_;
    CurrentItemsSort sort_;
    // The rows' names ranked at their first sort: a later sort of the same rows compares no text.
    ItemNameRanks<CurrentItemReportModel> nameRanks_;
};

ItemSortKeys<CurrentItemReportModel> currentItemSortKeys();
QList<ReportTextMap> currentItemCardFields(const CurrentItemReportModel &row, bool canViewCost);
QList<ReportTextMap> currentItemDetailFields(const CurrentItemReportModel &row, bool canViewCost);
// The export cells of a row; texts stored per language are read in the given one (none: the active).
QStringList currentItemExportRow(const CurrentItemReportModel &row, bool canViewCost,
                                 const std::optional<QString> &languageCode = std::nullopt);
QList<QStringList> currentItemExportRows(const QList<CurrentItemReportModel> &rows, CurrentItemsSort sort, bool canViewCost,
                                         const std::optional<QString> &languageCode = std::nullopt);
// Red at or below 0, orange above 0 up to the reorder limit, none above it.
std::optional<QColor> _stockAccent(const CurrentItemReportModel &row);
