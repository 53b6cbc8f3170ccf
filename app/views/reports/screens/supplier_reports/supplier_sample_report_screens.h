#pragma once

#include "core/widgets/custom_gird_view.h"
#include "views/reports/screens/supplier_reports/placeholder_report_frame.h"

#include <QList>
#include <QStringList>

// The three sample screens of the supplier reports (batches, discounts, returns): fixed zero figures,
// a chart of sample values and one sample row, a search field that nothing reads and a supplier
// filter whose buttons do nothing. They open from the supplier reports menu by their route names.

// What the three share: the supplier options of the filter, in the language active when the screen
// was made, and the supplier filter dialog.
class _SupplierSampleScreen : public PlaceholderReportScreen {
    Q_OBJECT
public:
    const QStringList supplierOptions;
    void openFilterDialog() override;

protected:
    _SupplierSampleScreen(const QString &objectName, QWidget *parent);
    // The bar chart over the sample figures of the reports controller, drawn again when it changes.
    QWidget *sampleBarChart(const QString &title, double maxY, double largeAspectRatio) const;
};

class SupplierBatchReportsScreen : public _SupplierSampleScreen {
    Q_OBJECT
public:
    explicit SupplierBatchReportsScreen(QWidget *parent = nullptr);

protected:
    KAVELO_PLACEHOLDER_REPORT_PARTS
};

class SupplierDiscountReportsScreen : public _SupplierSampleScreen {
    Q_OBJECT
public:
    explicit SupplierDiscountReportsScreen(QWidget *parent = nullptr);
    // The two tiles below the chart.
    static QList<DepartmentEntity> tiles();

protected:
    KAVELO_PLACEHOLDER_REPORT_PARTS
    QWidget *extraContent(QWidget *parent) override;
    bool remakesCardsOnRedraw() const override { return true; }
};

class SupplierReturnReportsScreen : public _SupplierSampleScreen {
    Q_OBJECT
public:
    explicit SupplierReturnReportsScreen(QWidget *parent = nullptr);

protected:
    KAVELO_PLACEHOLDER_REPORT_PARTS
};
