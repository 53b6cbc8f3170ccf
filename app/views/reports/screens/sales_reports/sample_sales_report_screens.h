#pragma once

#include "core/widgets/desktop_table_metrics.h"
#include "models/reports/report_entity.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class CustomReportMovementLowerSection;
class QVBoxLayout;
class ReportsController;

// A sales report laid out with fixed sample content: zero key figures, the controller's sample bar
// group, and a table of one fixed row. It reads no data and exports nothing; its filter dialog keeps
// the dates and choices while the screen lives and applies nothing. Page and page size only change
// what the pager shows.
class SampleSalesReportScreen : public QWidget {
    Q_OBJECT
public:
    ~SampleSalesReportScreen() override;

    int currentPage() const { return currentPage_; }
    int pageSize() const { return pageSize_; }
    const QList<Report> &kpis() const { return kpis_; }
    DateTextController &fromDateController() { return fromDateController_; }
    DateTextController &toDateController() { return toDateController_; }
    CustomReportMovementLowerSection *lowerSection() const { return lower_; }
    // Opens the filter dialog (the lower section's filter button).
    void openFilter();

protected:
    explicit SampleSalesReportScreen(QWidget *parent = nullptr);
    // The page and lower section titles.
    virtual QString pageTitle() const = 0;
    virtual QString lowerTitle() const = 0;
    // Fills the key figures, columns and choices in the active language.
    virtual void prepareContent() = 0;
    // The table's single row.
    virtual TableRow sampleRow() const = 0;
    // The chart card over the controller's sample.
    virtual QWidget *buildChart(ReportsController *controller, QWidget *parent) = 0;
    // The pickers of the filter dialog, under the dates.
    virtual QWidget *filterPickers() = 0;
    virtual double mobileLabelFlex() const { return 2.5; }
    virtual double mobileValueFlex() const { return 2; }
    virtual int narrowTopGap() const { return 3; }
    // Builds the page; the subclass calls it once its content is prepared.
    void build();
    // A captioned single choice of the filter dialog: the pick is stored in choice and redraws the
    // dialog; an empty choice shows the caption.
    QWidget *choicePicker(const QStringList &items, const QString &caption, QString &choice, const QString &name);
    void redrawDialog();
    void changeEvent(QEvent *event) override;
    // The kit's parts take their layout from the window they stand in: the page is built again once it
    // is shown in one, and whenever the window crosses the desktop width.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QList<Report> kpis_;
    QStringList columns_;
    QStringList selectedColumns_;

private:
    void renderChart();
    void renderLower();

    DateTextController fromDateController_;
    DateTextController toDateController_;
    DateTextController searchController_;
    int currentPage_ = 1;
    int pageSize_ = 10;
    QPointer<ReportsController> controller_;
    QVBoxLayout *chartSlot_ = nullptr;
    QVBoxLayout *lowerSlot_ = nullptr;
    CustomReportMovementLowerSection *lower_ = nullptr;
    QPointer<CustomFilterDatePickerWidget> dialog_;
    std::optional<bool> builtForDesktop_;
};

// What each sample sales report makes for the frame, declared in the report's class.
#define KAVELO_SAMPLE_SALES_REPORT_PARTS                                                                               \
    QString pageTitle() const override;                                                                                \
    QString lowerTitle() const override;                                                                               \
    void prepareContent() override;                                                                                    \
    TableRow sampleRow() const override;                                                                               \
    QWidget *buildChart(ReportsController *controller, QWidget *parent) override;                                      \
    QWidget *filterPickers() override;

// Average sales: invoices, sales value and averages by period, with the period drop-down on the chart.
class ReportsAverageSalesScreen : public SampleSalesReportScreen {
    Q_OBJECT
public:
    explicit ReportsAverageSalesScreen(QWidget *parent = nullptr);
    QString averageType() const { return averageType_; }

protected:
    KAVELO_SAMPLE_SALES_REPORT_PARTS
    double mobileLabelFlex() const override { return 4; }
    double mobileValueFlex() const override { return 3.5; }

private:
    QString averageType_;
};

// The sales performance of the employees: who sold, invoices and averages.
class SalesPerformanceReportsEmployeesScreen : public SampleSalesReportScreen {
    Q_OBJECT
public:
    explicit SalesPerformanceReportsEmployeesScreen(QWidget *parent = nullptr);
    QString chosenEmployee() const { return employee_; }
    QString chosenOrder() const { return order_; }

protected:
    KAVELO_SAMPLE_SALES_REPORT_PARTS
    int narrowTopGap() const override { return 2; }

private:
    QStringList employeeOptions_;
    QStringList orderOptions_;
    QString employee_;
    QString order_;
};

// The customers who bought the most.
class TopSellingCustomerReportsScreen : public SampleSalesReportScreen {
    Q_OBJECT
public:
    explicit TopSellingCustomerReportsScreen(QWidget *parent = nullptr);
    QString chosenOrder() const { return order_; }

protected:
    KAVELO_SAMPLE_SALES_REPORT_PARTS

private:
    QStringList orderOptions_;
    QString order_;
};
