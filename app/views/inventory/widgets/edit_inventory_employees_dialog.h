#pragma once

#include "models/stocktaking/stocktaking_model.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;
class StocktakingController;

// The manager's choice of who counts a stocktaking: the pharmacy's employees by name, the assigned
// ones ticked; saving reconciles the assignments.
class EditInventoryEmployeesDialog : public QWidget {
    Q_OBJECT
public:
    EditInventoryEmployeesDialog(StocktakingModel stocktaking, StocktakingController *controller, bool desktop,
                                 QWidget *parent = nullptr);

    QCoro::Task<void> _onSave();
    QStringList _getSelectedEmployeeIds() const;
    const QStringList &selectedNames() const { return selectedNames_; }
    const QStringList &names() const { return names_; }
    bool isSaving() const { return saving_; }
    // Replaces the chosen names, as a tick in the list does.
    void choose(const QStringList &names);

private:
    void _buildEmployeeLists();
    void _preselectEmployees();
    void fillChoices();
    void setSaving(bool saving);

    StocktakingModel stocktaking_;
    QPointer<StocktakingController> controller_;
    QStringList selectedNames_;
    QMap<QString, QString> nameToId_;
    QStringList names_;
    bool saving_ = false;
    bool userChanged_ = false;
    bool preselectedWithEmployees_ = false;
    QListWidget *choices_ = nullptr;
    std::function<void(bool)> setBusy_;
};
