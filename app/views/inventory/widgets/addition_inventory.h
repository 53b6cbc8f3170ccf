#pragma once

#include "models/stocktaking/stocktaking_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class StocktakingController;

// The stocktaking creation and edit form: its title, type and notes. Saving goes through the list
// controller; on success it shows the controller's message and closes itself.
class AdditionInventory : public QWidget {
    Q_OBJECT
public:
    AdditionInventory(std::optional<StocktakingModel> stocktaking, StocktakingController *controller, bool desktop,
                      QWidget *parent = nullptr);
    ~AdditionInventory() override;

    QCoro::Task<void> _onSave();
    // The partial-scope note while partial; the booking note once a type (and, when partial, the
    // parent) is chosen.
    void _refreshNotes();

    // The form's state.
    QLineEdit *titleController = nullptr;
    QLineEdit *notesController = nullptr;
    QLineEdit *fromDateController = nullptr;
    QPointer<StocktakingController> stocktakingController;
    std::optional<QString> pickedImage;
    QDateTime stocktakingDate = QDateTime::currentDateTime();
    QString canonicalType;
    bool isPartial = false;
    std::optional<QString> parentStocktakingId;
    QStringList selectedEmployeeNames;
    QMap<QString, QString> employeeNameToId;
    QStringList employeeNames;
    bool multiStorageEnabled = false;
    QStringList storages;
    QStringList selectedStorageLabels;
    QMap<QString, QString> storageLabelToId;
    QSet<QString> coveredStorageIds;
    QSet<QString> countedStorageIds;
    std::optional<QString> mainStorageId;
    bool isSaving = false;

    const std::optional<StocktakingModel> &editing() const { return stocktaking_; }

private:
    std::optional<StocktakingModel> stocktaking_;
    QComboBox *type_ = nullptr;
    class _PartialScopeNote *partialNote_ = nullptr;
    class _JardDestinationNote *destinationNote_ = nullptr;
};
