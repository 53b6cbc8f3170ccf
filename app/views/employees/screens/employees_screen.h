#pragma once

#include "core/utils/debouncer.h"
#include "core/widgets/person_card.h"
#include "models/employees/employee_model.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class EmployeesController;
class QLabel;
class QLineEdit;
class QPushButton;
class PagedCardList;
class PersonCardGrid;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// One pharmacy in which the chosen person is an employee and which the acting person may manage.
struct _PermissionTarget {
    QString employeeId;
    QString organizationId;
    QString organizationName;
    bool operator==(const _PermissionTarget &) const = default;
};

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
    QCoro::Task<void> _onPermissionsTap(EmployeeWithUser employee);
    // The pharmacy picker: the chosen target, none when closed without a choice.
    QCoro::Task<std::optional<_PermissionTarget>> _showPharmacyPicker(QList<_PermissionTarget> targets, QString name);
    void _openPermissionsScreen(const _PermissionTarget &target, const QString &name);
    // The permission targets among the person's rows: those of the manageable pharmacies, in row order.
    static QList<_PermissionTarget> permissionTargets(const QList<QPair<QString, QString>> &rows,
                                                      const QList<QPair<QString, QString>> &manageable);
    // The permissions screen's title: the name, then " — " and the pharmacy's name when it has one.
    static QString permissionsTitle(const QString &name, const QString &organizationName);
    void selectTab(int index);
    QWidget *attendanceTab() const { return attendance_; }
    // Opens the add form; replaced by tests.
    static std::function<void(QWidget *context)> &openAddDialog();
    static std::function<void(QWidget *context, EmployeeWithUser employee)> &openEditDialog();
    static std::function<void(QWidget *context, QString employeeId, QString title)> &openPermissions();
    bool isManager() const { return isManager_; }
    // The acting user is this employee.
    bool _isSelf(const EmployeeWithUser &employee) const;

    // The balance read of one employee, started at its first use and kept until a refresh.
    PersonBalancePill::PendingBalance balanceOf(const QString &employeeId);
    int balanceCacheSize() const { return int(balanceCache_.size()); }
    // The painted cards of the staff list; none while the list is not shown. Card i is employee i.
    PersonCardGrid *staffCards() const { return cards_; }
    // A card's status mark: "🔴" while suspended, else "🟢".
    static QString statusMark(const EmployeeWithUser &employee);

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
    QPushButton *add_ = nullptr;
    QTabBar *tabs_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QWidget *attendance_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *current_ = nullptr;
    PagedCardList *list_ = nullptr;
    PersonCardGrid *cards_ = nullptr;
    int mode_ = -1;
};
