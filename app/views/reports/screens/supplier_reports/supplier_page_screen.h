#pragma once

#include "views/reports/widgets/report_menu_screen.h"

#include "core/widgets/custom_gird_view.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QTabWidget;

// The page of one supplier: its account statement (the embedded party statement, built once and kept
// across tab switches) and its goods movement.
class SupplierPageScreen : public QWidget {
    Q_OBJECT
public:
    SupplierPageScreen(QString supplierId, QString supplierName, QWidget *parent = nullptr);

    const QString &supplierId() const { return supplierId_; }
    const QString &supplierName() const { return supplierName_; }
    QTabWidget *tabs() const { return tabs_; }

private:
    QString supplierId_;
    QString supplierName_;
    QTabWidget *tabs_ = nullptr;
};

// The menu of the supplier reports: purchases, returns, batches and discounts. Shown only to a user
// with the suppliers report right, read again when the terminal's operator changes.
class SupplierReportDashboard : public ReportMenuScreen {
    Q_OBJECT
public:
    explicit SupplierReportDashboard(QWidget *parent = nullptr);

    // The four entries in their order, in the active language.
    static QList<DepartmentEntity> entries();
    // The right the dashboard reads; the suppliers report right of the sign-in service by default.
    static std::function<bool()> &permissionForTests();
};
