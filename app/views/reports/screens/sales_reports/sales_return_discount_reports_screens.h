#pragma once

#include "controllers/reports/sales_discount_report_controller.h"
#include "controllers/reports/sales_return_report_controller.h"
#include "views/reports/screens/sales_reports/sales_invoice_list_report_screen.h"

// The sale return invoices of a period: four key figures, the most returned items and the returns
// per employee, and the ten-column list of the returns.
class SalesReturnReportsScreen : public SalesInvoiceListScreenOf<SalesReturnReportController, SalesReturnRowModel> {
    Q_OBJECT
public:
    explicit SalesReturnReportsScreen(QWidget *parent = nullptr);

    static const SalesListDesign<SalesReturnRowModel> &design();
    // The ten cells of a row; without one, the placeholder row.
    static TableRow _buildRowData(AppLanguage language, const std::optional<SalesReturnRowModel> &row);
    static QList<Report> summaryItems(AppLanguage language, const SalesReturnSummaryModel &summary);

protected:
    QList<Report> _buildReports(AppLanguage language) const override;
    QList<QWidget *> charts(AppLanguage language, QWidget *parent) const override;
};

// The discounted sale invoices of a period: four key figures, the discounts per employee and the
// ten-column list of the discounted sales.
class SalesDiscountReportsScreen : public SalesInvoiceListScreenOf<SalesDiscountReportController, SalesDiscountRowModel> {
    Q_OBJECT
public:
    explicit SalesDiscountReportsScreen(QWidget *parent = nullptr);

    static const SalesListDesign<SalesDiscountRowModel> &design();
    static TableRow _buildRowData(AppLanguage language, const std::optional<SalesDiscountRowModel> &row);
    static QList<Report> summaryItems(AppLanguage language, const SalesDiscountSummaryModel &summary);

protected:
    QList<Report> _buildReports(AppLanguage language) const override;
    QList<QWidget *> charts(AppLanguage language, QWidget *parent) const override;
};
