/*
 * Lets a manager tick employees by name and saves the choice as ids. The controller's employees
 * fill names_ and nameToId_, the list is drawn from names_ and selectedNames_, and a tick goes
 * through choose() back into selectedNames_. Saving translates the names to ids, awaits the
 * controller and closes the dialog on success. Each change signal from the controller rebuilds the
 * lookup and the list, while the selection survives as names.
 */
#include "views/inventory/widgets/edit_inventory_employees_dialog.h"

#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "views/inventory/widgets/inventory_form_frame.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
QString employeesText() { return tx(u"موظفين", u"employees", u"Çalışanlar"); }
} // namespace

EditInventoryEmployeesDialog::EditInventoryEmployeesDialog(StocktakingModel stocktaking, StocktakingController *controller,
                                                           bool desktop, QWidget *parent)
    : QWidget(parent), stocktaking_(std::move(stocktaking)), controller_(controller)
{
    setObjectName(QStringLiteral("edit_inventory_employees_dialog"));
    QVBoxLayout *column = InventoryFormFrame::column(this, employeesText());
    column->addWidget(new QLabel(employeesText(), this));
    auto *hint = new QLabel(tx(u"اختر موظفين", u"Select Employees", u"Çalışanları Seç"), this);
    hint->setObjectName(QStringLiteral("employees_hint"));
    column->addWidget(hint);
    choices_ = new QListWidget(this);
    choices_->setObjectName(QStringLiteral("employees_choice"));
    choices_->setMinimumHeight(160);
    // One tick is enough to collect the whole choice again, in list order. The checkable test
    // leaves out the "-" placeholder, which is not an employee.
    connect(choices_, &QListWidget::itemChanged, this, [this] {
        QStringList chosen;
        for (int i = 0; i < choices_->count(); ++i)
            if (choices_->item(i)->checkState() == Qt::Checked && choices_->item(i)->flags() & Qt::ItemIsUserCheckable)
                chosen << choices_->item(i)->text();
        if (chosen != selectedNames_)
            choose(chosen);
    });
    column->addWidget(choices_, 1);

    const auto save = [this] { return _onSave(); };
    const auto cancel = [this] {
        // Cancel is ignored during a save, so it cannot close the dialog while the request is
        // running.
        if (!saving_)
            ModalLayer::close(this);
    };
    setBusy_ = InventoryFormFrame::actions(this, column, desktop, QStringLiteral("employees_actions"), save, cancel);

    // The order matters: preselecting looks ids up in the map built first, and the list is drawn
    // from the results of both.
    _buildEmployeeLists();
    _preselectEmployees();
    fillChoices();
    if (controller_)
        connect(controller_, &StocktakingController::changed, this, [this] {
            _buildEmployeeLists();
            // An employee list that arrives after the dialog opened: preselect again, unless the
            // manager has already changed the choice (else Save would unassign everyone).
            if (!preselectedWithEmployees_ && !userChanged_ && !names_.isEmpty())
                _preselectEmployees();
            fillChoices();
        });
}

void EditInventoryEmployeesDialog::_buildEmployeeLists()
{
    nameToId_.clear();
    names_.clear();
    if (!controller_)
        return;
    for (const QVariantMap &e : controller_->employees) {
        const QString name = e.value(QStringLiteral("name")).toString();
        const QString id = e.value(QStringLiteral("id")).toString();
        // An entry without a name could not be shown and one without an id could not be saved, so
        // both are passed over.
        if (name.isEmpty() || id.isEmpty())
            continue;
        // names_ keeps the controller's order for display; the map alone would sort the names.
        if (!nameToId_.contains(name))
            names_ << name;
        nameToId_.insert(name, id);
    }
}

void EditInventoryEmployeesDialog::_preselectEmployees()
{
    // The map is turned round to find names by id, since the stocktaking stores ids and the
    // selection holds names.
    QMap<QString, QString> idToName;
    for (auto it = nameToId_.constBegin(); it != nameToId_.constEnd(); ++it)
        idToName.insert(it.value(), it.key());
    selectedNames_.clear();
    for (const QString &id : stocktaking_.employeesIds)
        if (idToName.contains(id) && !selectedNames_.contains(idToName.value(id)))
            selectedNames_ << idToName.value(id);
    // Stays false when no employees were known yet, which lets the change handler preselect again
    // once they arrive.
    preselectedWithEmployees_ = !names_.isEmpty();
}

void EditInventoryEmployeesDialog::fillChoices()
{
    // Setting check states emits itemChanged. Without the blocker, filling the list would be taken
    // for a choice by the user and would set userChanged_.
    const QSignalBlocker quiet(choices_);
    choices_->clear();
    if (names_.isEmpty()) {
        auto *none = new QListWidgetItem(QStringLiteral("-"), choices_);
        none->setFlags(Qt::ItemIsEnabled);
        return;
    }
    for (const QString &name : names_) {
        auto *item = new QListWidgetItem(name, choices_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(selectedNames_.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

void EditInventoryEmployeesDialog::choose(const QStringList &names)
{
    // From here on a late employee list no longer overwrites the selection with the stored
    // assignments.
    userChanged_ = true;
    selectedNames_ = names;
    fillChoices();
}

QStringList EditInventoryEmployeesDialog::_getSelectedEmployeeIds() const
{
    QStringList ids;
    for (const QString &name : selectedNames_)
        if (nameToId_.contains(name))
            ids << nameToId_.value(name);
    return ids;
}

void EditInventoryEmployeesDialog::setSaving(bool saving)
{
    saving_ = saving;
    if (setBusy_)
        setBusy_(saving);
}

QCoro::Task<void> EditInventoryEmployeesDialog::_onSave()
{
    // A second press during a running save ends here, so one dialog does not send two updates at
    // once.
    if (saving_ || !controller_)
        co_return;
    const QStringList ids = _getSelectedEmployeeIds();
    setSaving(true);
    // The dialog, the controller and the host can each be destroyed while the coroutine is
    // suspended, so they are held by QPointer and the first two are checked again after each
    // await.
    QPointer<EditInventoryEmployeesDialog> self(this);
    QPointer<StocktakingController> controller = controller_;
    // The success message is shown on the parent, because the dialog itself is closed just before.
    QWidget *context = parentWidget() ? parentWidget() : this;
    QPointer<QWidget> host(context);
    bool ok = false;
    try {
        ok = co_await controller->updateInventoryEmployees(ids, stocktaking_.id.value_or(QString()));
    } catch (...) {
        // The buttons are released before the exception travels on; otherwise saving_ would stay
        // true and block both Save and Cancel.
        if (self)
            setSaving(false);
        throw;
    }
    if (!self || !controller)
        co_return;
    if (ok) {
        // The dialog stays busy until the refresh has finished, and only then is the success
        // message read and the dialog closed.
        co_await controller->refreshStocktakings();
        if (!self || !controller)
            co_return;
        const QString message = controller->successMessage;
        setSaving(false);
        ModalLayer::close(this);
        startDetached(AppSnackBar::success(message), host.data());
        co_return;
    }
    // An empty error from the controller falls back to a general text. The dialog stays open on
    // failure, so the manager can try again with the same ticks.
    const QString error = controller->errorMessage.isEmpty() ? tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti")
                                                             : controller->errorMessage;
    setSaving(false);
    startDetached(AppSnackBar::danger(error, std::nullopt, this), this);
}
