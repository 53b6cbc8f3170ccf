#pragma once

#include "controllers/reports/supplier_purchase_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/observable.h"
#include "core/widgets/desktop_table_metrics.h"
#include "views/reports/widgets/charts/financial_bar_chart_screen.h"
#include "views/reports/widgets/report_card_data.h"
#include "views/reports/widgets/searchable_report_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>


// The purchases per supplier: the all-time purchase totals, each supplier's invoices, value, discounts
// and what remains owed (a table on desktop, cards otherwise) with a name search, a date and supplier
// filter and export, and the chart of sales, expenses, purchases and net profit by period. Shown only
// with the suppliers report right; the export follows the acting operator's export right.
class SupplierPurchaseReportsScreen : public SearchableReportScreen {
    Q_OBJECT
public:
    explicit SupplierPurchaseReportsScreen(QWidget *parent = nullptr);
    ~SupplierPurchaseReportsScreen() override;

    // The texts of the filter dialog's two date fields.
    Observable<QString> fromDateController;
    Observable<QString> toDateController;

    SupplierPurchaseReportController *controller() const { return _controller; }
    const QStringList &selectedColumns() const { return _selectedColumns; }
    void setSelectedColumns(const QStringList &columns);

    void _selectSearchSupplier(const SupplierPurchaseSearchModel &option);
    QCoro::Task<void> _openFilterDialog();
    QCoro::Task<void> _handleExport(QString kind);
    // The dialog's apply on a tab (0: one supplier, 1: all): false, with the danger snack bar, when
    // the one-supplier tab has no supplier.
    QCoro::Task<bool> _applyFilter(int tab, std::optional<SupplierPurchaseSearchModel> supplier);

    // A date field's text as the start (or, with endOfDay, the last millisecond) of its day; none
    // when empty or unreadable.
    static std::optional<QDateTime> _parseFilterDate(const QString &text, bool endOfDay);
    // The five column titles.
    static QStringList columns(AppLanguage language);
    // One row's texts: the name, the invoices without decimals and the three amounts.
    static QStringList rowTexts(const SupplierPurchaseListItemModel &row);
    static TableRows tableRows(const QList<SupplierPurchaseListItemModel> &rows, AppLanguage language);
    static QList<ReportCardData> cards(const QList<SupplierPurchaseListItemModel> &rows, AppLanguage language);
    // The filter drop-down's choice: the first option of that display name, else the first option;
    // none without a name or without options.
    static std::optional<SupplierPurchaseSearchModel> supplierChoice(const QList<SupplierPurchaseSearchModel> &options,
                                                                    const QString &name);

    static QString _chartOptionLabel(SupplierPurchaseChartPeriod period, AppLanguage language);
    static SupplierPurchaseChartPeriod _chartPeriodFromLabel(const QString &label, AppLanguage language);
    static double _chartMaxY(const QList<SupplierPurchaseChartPointModel> &points);
    // The chart card's inputs for the points of a period on a screen of that width.
    static FinancialBarChartScreen::Args chartArgs(const QList<SupplierPurchaseChartPointModel> &points,
                                                   SupplierPurchaseChartPeriod period, double screenWidth, AppLanguage language);

protected:
    QString pageTitle() const override;
    std::optional<QString> sectionTitle() const override;
    bool permitted() const override;
    void rightsRead(bool couldView) override;
    QWidget *body(bool desktop) override;

private:
    QWidget *_buildLoadedContent(QWidget *parent, bool desktop);
    QWidget *_buildSearchWidget(QWidget *parent, bool desktop);
    QWidget *_buildChartSection(QWidget *parent);

    QPointer<SupplierPurchaseReportController> _controller;
    QStringList _selectedColumns;
    // Set while the screen writes a chosen supplier's name into the search field.
    bool _writingChoice = false;
};
