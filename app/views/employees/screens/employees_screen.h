#pragma once

#include "core/utils/debouncer.h"
#include "core/widgets/person_card.h"
#include "models/employees/employee_model.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class EmployeesController;
class QLabel;
class QLineEdit;
class QPushButton;
class PagedCardList;
class QVBoxLayout;

// The staff page of the selected pharmacy: the employees as cards with their balance and status, 30
// at a time as the list scrolls, a search that waits for a pause in typing, a refresh, and the
// details of each employee from which a manager removes the employee.
class EmployeesScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit EmployeesScreen(EmployeesController *controller, QWidget *parent = nullptr);
    ~EmployeesScreen() override;

    void readRoleGates() override;
    void _onSearchChanged();
    void _onScroll();
    QCoro::Task<void> _onRefresh();
    QCoro::Task<void> showDetails(EmployeeWithUser employee);
    QCoro::Task<void> _onDeleteEmployeeTap(EmployeeWithUser employee);
    bool isManager() const { return isManager_; }
    // The acting user is this employee.
    bool _isSelf(const EmployeeWithUser &employee) const;

    // The balance read of one employee, started at its first use and kept until a refresh.
    PersonBalancePill::PendingBalance balanceOf(const QString &employeeId);
    int balanceCacheSize() const { return int(balanceCache_.size()); }

    // The rows of the details, in order: maps of "icon", "label" and "value".
    static QList<QVariantMap> detailRows(const EmployeeWithUser &employee, double balance);

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void renderList();
    void retranslate();
    void clearBody();

    QPointer<EmployeesController> controller_;
    Debouncer debouncer_;
    QHash<QString, PersonBalancePill::PendingBalance> balanceCache_;
    bool isManager_ = false;
    QString actingUserId_;
    QLabel *title_ = nullptr;
    QLineEdit *search_ = nullptr;
    QPushButton *refresh_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *current_ = nullptr;
    PagedCardList *list_ = nullptr;
    int mode_ = -1;
};
