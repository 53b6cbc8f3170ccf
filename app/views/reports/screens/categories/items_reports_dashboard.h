#pragma once

#include "views/terminal/terminal_operator_chip.h"

#include "core/widgets/custom_gird_view.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

// The hub of the item and stock reports: one tile per report; the item profit tile only while the
// profitability report and the cost prices may be seen (read at every build; an operator change
// builds the page again).
class ItemsReportsDashboard : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit ItemsReportsDashboard(QWidget *parent = nullptr);
    ~ItemsReportsDashboard() override;

    void readRoleGates() override { build(); }
    // The tiles in the active language under the current rights.
    static QList<DepartmentEntity> tiles();
    static QString title();
    CustomGirdView *grid() const { return grid_; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();

    QVBoxLayout *outer_ = nullptr;
    CustomGirdView *grid_ = nullptr;
    bool built_ = false;
    bool desktop_ = false;
};
