#pragma once

#include "controllers/reports/general_customer_report_controller.h"
#include "core/widgets/date_range_picker.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/reports/widgets/searchable_report_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QLabel>
#include <QWidget>

#include <optional>


// The sales chart of the customer report: the first ten customers by net sales.
CustomBarChart::Args customerSalesChartArgs(const QList<CustomerSalesPointModel> &points);
// Whether a customer's balance is above a limit that is set.
bool customerOverLimit(const GeneralCustomerReportModel &customer);
// The second line of a customer card: the mobile number and the last payment, joined by "  •  ".
QString customerCardSubline(const GeneralCustomerReportModel &customer);
// The range the custom range picker opens on: the report's period, its end no later than now.
DateRange customerPickerInitialRange(const CustomerDateRange &range);

// The receivables and sales of all customers: the receivable total with its ageing, the net sales per
// customer over a chosen period, and the list of customers with search, filters and order. A customer
// card opens that customer's account statement. Shown only with the customers report right, read
// again when the terminal's operator changes.
class GeneralCustomerReportScreen : public SearchableReportScreen {
    Q_OBJECT
public:
    explicit GeneralCustomerReportScreen(QWidget *parent = nullptr);
    ~GeneralCustomerReportScreen() override;

    GeneralCustomerReportController *controller() const { return controller_; }

    QCoro::Task<void> _pickCustomRange();
    // "dd/MM/yyyy", "-" without a date.
    static QString _date(const std::optional<QDateTime> &date);

protected:
    QString pageTitle() const override;
    bool permitted() const override;
    void rightsRead(bool couldView) override;
    QWidget *body(bool desktop) override;

private:
    QWidget *_receivableHeader(QWidget *parent);
    QWidget *_chartSection(QWidget *parent);
    QWidget *_listControls(QWidget *parent);
    QWidget *_customerList(QWidget *parent, bool desktop);
    // The cards of the filtered customers (or "No items found") in the list built last.
    void _showList();

    QPointer<GeneralCustomerReportController> controller_;
    QPointer<QWidget> listGrid_;
    QPointer<QLabel> listEmpty_;
    CoalescedCall listLater_{this, [this] { _showList(); }};
};
