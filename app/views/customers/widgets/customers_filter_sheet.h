#pragma once

#include "models/customers/customer_model.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <optional>

class CustomersController;
class QVBoxLayout;

// The sort and filters of the customer list in one place. The choices stay pending in the sheet
// until Apply hands them to the controller; Clear resets them to the defaults without applying.
class CustomersFilterSheet : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit CustomersFilterSheet(CustomersController *controller, QWidget *parent = nullptr);
    ~CustomersFilterSheet() override;

    // A dialog at most 520 wide on desktop windows, a bottom sheet otherwise; done when it closes.
    static QCoro::Task<void> show(QWidget *screen, CustomersController *controller);

    void readRoleGates() override;
    void _reset();
    QCoro::Task<void> _apply();

    QString _sortBy;
    std::optional<QString> _typeFilter;
    QString _balanceFilter;
    std::optional<QString> _createdByFilter;
    bool isManager = false;
    QList<CreatorOption> creators;

protected:
    void changeEvent(QEvent *event) override;

private:
    using Chips = QList<QPair<std::optional<QString>, QString>>;
    QCoro::Task<void> _loadCreators();
    void rebuild();
    QWidget *_sectionTitle(const QString &title);
    QWidget *_chips(const QString &group, const Chips &chips, const std::optional<QString> &pending,
                    std::function<void(const std::optional<QString> &)> onPick);

    QPointer<CustomersController> controller_;
    QVBoxLayout *content_ = nullptr;
};
