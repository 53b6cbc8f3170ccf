#pragma once

#include "core/widgets/custom_gird_view.h"

#include <QList>
#include <QWidget>

// The landing page of the financial department: one card per financial screen.
class FinancialDepartmentScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinancialDepartmentScreen(QWidget *parent = nullptr);
    // The cards in order; the zakat calculator only when it is offered to the user.
    static QList<DepartmentEntity> cards();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
};
