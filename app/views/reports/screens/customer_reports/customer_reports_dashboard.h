#pragma once

#include "core/widgets/custom_gird_view.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QList>
#include <QWidget>

#include <functional>

// The menu of the customer reports: the general customer report and the customer movement report.
// Shown only with the customers report right, read again when the terminal's operator changes.
class CustomerReportsDashboard : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit CustomerReportsDashboard(QWidget *parent = nullptr);
    ~CustomerReportsDashboard() override;

    // The two entries in their order, in the active language.
    static QList<DepartmentEntity> entries();
    void readRoleGates() override;
    bool canView() const { return canView_; }
    // The right the dashboard reads; the customers report right of the sign-in service by default.
    static std::function<bool()> &permissionForTests();

private:
    void build();
    bool canView_ = false;
};
