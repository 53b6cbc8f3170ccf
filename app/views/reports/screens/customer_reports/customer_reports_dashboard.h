#pragma once

#include "views/reports/widgets/report_menu_screen.h"

#include <QList>
#include <QWidget>

#include <functional>

// The menu of the customer reports: the general customer report and the customer movement report.
// Shown only with the customers report right, read again when the terminal's operator changes.
class CustomerReportsDashboard : public ReportMenuScreen {
    Q_OBJECT
public:
    explicit CustomerReportsDashboard(QWidget *parent = nullptr);

    // The two entries in their order, in the active language.
    static QList<DepartmentEntity> entries();
    // The right the dashboard reads; the customers report right of the sign-in service by default.
    static std::function<bool()> &permissionForTests();
};
