#pragma once

#include "core/widgets/custom_gird_view.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// A menu of reports under one report right: the page with its title and the grid of entries, or
// the report no-permission state; the right is read again when the terminal's operator changes.
class ReportMenuScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    ~ReportMenuScreen() override;
    void readRoleGates() override;
    bool canView() const { return canView_; }

protected:
    struct Menu {
        QString objectName;
        QString permission;                        // the report right, e.g. "reports_customers"
        std::function<bool()> *permissionForTests; // takes the right's place when set
        std::function<QString()> title;
        std::function<QList<DepartmentEntity>()> entries;
        QString gridName;
    };
    ReportMenuScreen(Menu menu, QWidget *parent);
    // A language switch makes the page again: the menu holds nothing typed.
    void changeEvent(QEvent *event) override;

private:
    void build();

    Menu menu_;
    bool canView_ = false;
};
