#pragma once

#include "core/widgets/person_card.h"
#include "models/customers/customer_model.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CustomersController;
class QLabel;
class QLineEdit;
class QPushButton;
class PartyListFrame;
class QToolButton;
class QVBoxLayout;

// The shown state of the customer list: whether a search runs decides the empty state's look.
class CustomersEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit CustomersEmptyState(bool isSearching, QWidget *parent = nullptr);
};

// The customers page: the pharmacy's customers as cards with their balance, 30 at a time as the
// list scrolls, a search that waits for a pause in typing, the filter sheet, the add dialog and the
// details of each customer with the way to its account statement and, with the right to, to the
// edit dialog.
class CustomerScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit CustomerScreen(CustomersController *controller, QWidget *parent = nullptr);
    ~CustomerScreen() override;

    void readRoleGates() override;
    void _onSearchChanged();
    void _onScroll();
    QCoro::Task<void> _onRefresh();
    QCoro::Task<void> showDetails(CustomerWithUser customer);

    // The balance lookup of one customer, started at its first use and kept until a refresh.
    PersonBalancePill::PendingBalance balanceOf(const QString &customerId);
    int balanceCacheSize() const { return int(balanceCache_.size()); }
    bool canEdit() const { return canEdit_; }

    // The rows of the details, in order: maps of "icon", "label" and "value".
    static QList<QVariantMap> detailRows(const CustomerWithUser &customer, double balance, bool isManager,
                                         const QStringList &allergyNames);
    static QString _translateCustomerType(const QString &type);

    // How the add and edit dialogs open; replaceable so the list can be shown without them.
    static std::function<void(QWidget *context)> &openAddDialog();
    static std::function<void(QWidget *context, CustomerWithUser customer)> &openEditDialog();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void retranslate();
    void paintFilterButton();

    QPointer<CustomersController> controller_;
    QHash<QString, PersonBalancePill::PendingBalance> balanceCache_;
    bool canEdit_ = false;
    bool isManager_ = false;
    QLabel *title_ = nullptr;
    QLineEdit *search_ = nullptr;
    QToolButton *filter_ = nullptr;
    QPushButton *add_ = nullptr;
    QPushButton *refreshButton_ = nullptr;
    PartyListFrame *frame_ = nullptr;
};
