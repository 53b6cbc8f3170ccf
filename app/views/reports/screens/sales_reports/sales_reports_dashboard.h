#pragma once

#include "core/widgets/custom_gird_view.h"

#include <QList>
#include <QWidget>

// The hub of the sales reports: one entry per sales report screen, each opening its route.
class SalesReportsDashboard : public QWidget {
    Q_OBJECT
public:
    explicit SalesReportsDashboard(QWidget *parent = nullptr);
    // The five entries in their order, in the active language.
    static QList<DepartmentEntity> entries();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
};
