#pragma once

#include "models/organization_storages/organization_storage_model.h"
#include "models/stocktaking/stocktaking_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AllergyMultiSelectDropdown;
class CustomOneSelectDropdown;
class ImagePickerField;
class LabeledTextField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class StocktakingController;
class StoragesService;

// The stocktaking creation and edit form: title, type (or a partial stocktaking that follows an
// approved one), covered storages, assigned employees, date, picture and notes. Saving goes through
// the list controller; on success it shows the controller's message and closes itself, on a
// failure it stays open with what was entered.
class AdditionInventory : public QWidget {
    Q_OBJECT
public:
    AdditionInventory(std::optional<StocktakingModel> stocktaking, StocktakingController *controller, bool desktop,
                      StoragesService *storages = nullptr, QWidget *parent = nullptr);
    ~AdditionInventory() override;

    bool isEditMode() const { return stocktaking_.has_value(); }
    const std::optional<StocktakingModel> &editing() const { return stocktaking_; }

    QCoro::Task<void> _loadStorages();
    void _buildEmployeeLists();
    void _preselectEmployees();
    // The type choices in their order; "Primary" only for the opening count itself or, when
    // creating, while the pharmacy has none.
    QStringList _typeOptions() const;
    void _onTypeSelected(const QString &label);
    // The stocktakings a partial one may follow, each under a label of its own.
    QList<QPair<QString, StocktakingModel>> _parentOptions() const;
    void _onParentSelected(const std::optional<StocktakingModel> &stocktaking);
    QCoro::Task<void> _onSave();
    QCoro::Task<void> _onSaveInner();
    // Asks before storages that hold counted lines (storage id, number of lines) are taken off.
    QCoro::Task<bool> _confirmDropCountedStorages(QList<QPair<QString, int>> entries);
    QStringList _getSelectedEmployeeIds() const;
    QCoro::Task<void> _pickImage();
    // Takes a picked calendar day as the stocktaking's date.
    void _onDatePicked(QDate day);

    bool showsStorageChooser() const { return multiStorageEnabled && activeStorages.size() >= 2; }
    // The labels offered by the storage chooser, in the storages' order.
    const QStringList &storageLabels() const { return storageLabels_; }
    // The text shown by the type drop-down: the chosen type, or its placeholder.
    QString typeText() const;

    // The form's state.
    QLineEdit *titleController = nullptr;
    QPlainTextEdit *notesController = nullptr;
    QLineEdit *fromDateController = nullptr;
    QPointer<StocktakingController> stocktakingController;
    QString canonicalType;
    bool isPartial = false;
    std::optional<QString> parentStocktakingId;
    QDateTime stocktakingDate = QDateTime::currentDateTime();
    std::optional<QString> pickedImage; // the picked file
    QMap<QString, QString> employeeNameToId;
    QStringList employeeNames;
    QStringList selectedEmployeeNames;
    bool multiStorageEnabled = false;
    QList<OrganizationStorageModel> activeStorages;
    QMap<QString, QString> storageLabelToId;
    QStringList selectedStorageLabels;
    QStringList allStorageIds; // every storage delivered, in the query's order
    QSet<QString> hiddenStorageIds;
    std::optional<QString> mainStorageId;
    bool isSaving = false;
    bool isLoadingStorages = true;

private:
    void buildTypeChooser();
    void buildParentChooser();
    void buildStorageChooser();
    void buildEmployeeChooser();
    // Shows the sections and values that follow the type, the parent and the choices.
    void refresh();
    void setSaving(bool saving);
    void showDanger(const QString &text);
    bool validateDate();
    QString storageLabelFor(const QString &id) const;
    std::optional<QStringList> storageListFor(const QStringList &ids) const;

    std::optional<StocktakingModel> stocktaking_;
    bool desktop_ = true;
    StoragesService *storages_ = nullptr;
    QStringList storageLabels_;
    QVBoxLayout *typeBox_ = nullptr;
    CustomOneSelectDropdown *type_ = nullptr;
    QWidget *partialSection_ = nullptr;
    QVBoxLayout *parentBox_ = nullptr;
    CustomOneSelectDropdown *parent_ = nullptr;
    QList<QPair<QString, StocktakingModel>> parentOptions_;
    class _JardDestinationNote *destinationNote_ = nullptr;
    QWidget *storageSection_ = nullptr;
    QVBoxLayout *storageBox_ = nullptr;
    AllergyMultiSelectDropdown *storageChooser_ = nullptr;
    QVBoxLayout *employeeBox_ = nullptr;
    AllergyMultiSelectDropdown *employeeChooser_ = nullptr;
    LabeledTextField *narrowDate_ = nullptr;
    QLabel *dateError_ = nullptr;
    ImagePickerField *image_ = nullptr;
    std::function<void(bool)> setBusy_;
};
