#pragma once

#include "controllers/reports/customer_movement_report_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/observable.h"
#include "core/widgets/desktop_table_metrics.h"
#include "views/reports/widgets/report_card_data.h"
#include "views/reports/widgets/searchable_report_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>


// The movement of one customer: found by a search, then the customer's account figures, orders (a
// table on desktop, cards otherwise) with export, and the daily chart of discounts and order totals,
// optionally limited to a period. Each opening starts a fresh report. Shown only with the customers
// report right; the export follows the acting operator's export right.
class CustomerMovementReportsScreen : public SearchableReportScreen {
    Q_OBJECT
public:
    explicit CustomerMovementReportsScreen(QWidget *parent = nullptr);
    ~CustomerMovementReportsScreen() override;

    // The texts of the filter dialog's two date fields.
    Observable<QString> fromDateController;
    Observable<QString> toDateController;

    CustomerMovementReportController *controller() const { return _controller; }
    const QStringList &selectedColumns() const { return _selectedColumns; }
    void setSelectedColumns(const QStringList &columns);

    QCoro::Task<void> _selectCustomer(CustomerMovementSearchModel customer);
    QCoro::Task<void> _openFilterDialog();
    QCoro::Task<void> _handleExport(QString kind);
    // The dialog's apply: both fields read as ISO dates (empty or unreadable: none), put in order.
    QCoro::Task<void> _applyFilterTexts();
    QCoro::Task<void> _resetFilter();

    // The twelve column titles in the language.
    static QStringList columns(AppLanguage language);
    // "#,##0.00" in Latin digits, then the currency symbol when one is set.
    static QString _formatMoney(double value);
    // The money of the absolute value and "(debtor)" from 0 up, "(Creditor)" below.
    static QString _formatBalance(double value, AppLanguage language);
    // The header row and one row per order, made as the table draws them; one placeholder row
    // without orders.
    static TableRowSource _buildDesktopTableData(const QList<CustomerMovementOrderModel> &orders, AppLanguage language);
    static constexpr int kColumnCount = 12;
    // One cell of an order's row (the columns' order), and the whole row.
    static QString _orderCell(const CustomerMovementOrderModel &order, int column, bool forExport);
    static QStringList _buildOrderRowData(const CustomerMovementOrderModel &order, bool forExport);
    static QList<ReportCardData> cards(const QList<CustomerMovementOrderModel> &orders, AppLanguage language);
    // "Try adjusting your search or filters" in English, its Arabic text otherwise.
    static QString emptyExportText(AppLanguage language);

protected:
    QString pageTitle() const override;
    std::optional<QString> sectionTitle() const override;
    bool permitted() const override;
    QWidget *body(bool desktop) override;

private:
    QWidget *_buildSearchWidget(QWidget *parent, bool desktop);

    QPointer<CustomerMovementReportController> _controller;
    QStringList _selectedColumns;
};
