#include "views/inventory/widgets/addition_inventory.h"
#include "views/inventory/widgets/stocktaking_notes.h"

#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "models/stocktaking/stocktaking_type_helper.h"
#include "views/inventory/widgets/inventory_form_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AdditionInventory::AdditionInventory(std::optional<StocktakingModel> stocktaking, StocktakingController *controller,
                                     bool desktop, QWidget *parent)
    : QWidget(parent), stocktakingController(controller), stocktaking_(std::move(stocktaking))
{
    setObjectName(QStringLiteral("addition_inventory"));
    QVBoxLayout *column = InventoryFormFrame::column(this, stocktaking_ ? tx(u"تعديل الجرد", u"Edit Stocktaking", u"Sayımı Düzenle")
                                                                     : tx(u"إضافة جرد", u"Add Inventory", u"Envantere Ekle"));

    titleController = new QLineEdit(this);
    titleController->setObjectName(QStringLiteral("inventory_form_title"));
    titleController->setPlaceholderText(tx(u"عنوان الجرد", u"Inventory Title", u"Envanter Başlığı"));
    column->addWidget(titleController);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("inventory_form_type"));
    for (const QString &word : {StocktakingTypeHelper::kPrimary, StocktakingTypeHelper::kSeasonal, StocktakingTypeHelper::kCustom})
        type_->addItem(StocktakingTypeHelper::labelFromCanonical(word), word);
    type_->setCurrentIndex(-1);
    connect(type_, &QComboBox::currentIndexChanged, this, [this] {
        canonicalType = type_->currentData().toString();
        _refreshNotes();
    });
    column->addWidget(type_);
    partialNote_ = new _PartialScopeNote(partialScopeTitle(), partialScopeBody(), this);
    column->addWidget(partialNote_);
    destinationNote_ = new _JardDestinationNote(false, this);
    column->addWidget(destinationNote_);
    fromDateController = new QLineEdit(this);
    fromDateController->setObjectName(QStringLiteral("inventory_form_date"));
    fromDateController->setReadOnly(true);
    column->addWidget(fromDateController);
    notesController = new QLineEdit(this);
    notesController->setObjectName(QStringLiteral("inventory_form_notes"));
    notesController->setPlaceholderText(tx(u"ملاحظات", u"Notes", u"Notlar"));
    column->addWidget(notesController);

    if (stocktaking_) {
        titleController->setText(stocktaking_->title);
        notesController->setText(stocktaking_->notes.value_or(QString()));
        canonicalType = StocktakingTypeHelper::canonicalFromAnyLabel(stocktaking_->type);
        type_->setCurrentIndex(type_->findData(canonicalType));
        isPartial = stocktaking_->isPartial;
        parentStocktakingId = stocktaking_->parentStocktakingId;
        pickedImage = stocktaking_->image;
        stocktakingDate = stocktaking_->createdAt;
    }
    fromDateController->setText(formatDdMmYyyy(stocktakingDate));
    _refreshNotes();

    const auto save = [this] { startDetached(_onSave(), this); };
    const auto cancel = [this] {
        if (!isSaving)
            ModalLayer::close(this);
    };
    InventoryFormFrame::actions(this, column, desktop, QStringLiteral("inventory_form_actions"), save, cancel);
}

AdditionInventory::~AdditionInventory() = default;

void AdditionInventory::_refreshNotes()
{
    partialNote_->setVisible(isPartial);
    // Once a type is chosen; for a partial stocktaking only after its parent is.
    destinationNote_->setVisible(!canonicalType.isEmpty() && (!isPartial || parentStocktakingId.has_value()));
    destinationNote_->setPrimary(StocktakingTypeHelper::canonicalFromAnyLabel(canonicalType) == StocktakingTypeHelper::kPrimary);
}

QCoro::Task<void> AdditionInventory::_onSave()
{
    if (isSaving || !stocktakingController)
        co_return;
    const QString title = titleController->text().trimmed();
    if (title.isEmpty() || canonicalType.isEmpty()) {
        co_await AppSnackBar::warning(tx(u"أدخل عنوان الجرد ونوعه", u"Enter the stocktaking's title and type",
                                         u"Sayımın başlığını ve türünü girin"),
                                      std::nullopt, this);
        co_return;
    }
    QPointer<AdditionInventory> self(this);
    QPointer<StocktakingController> controller = stocktakingController;
    QPointer<QWidget> host(parentWidget());
    isSaving = true;
    const std::optional<QString> notes =
        notesController->text().trimmed().isEmpty() ? std::nullopt : std::optional<QString>(notesController->text().trimmed());
    bool ok = false;
    if (stocktaking_) {
        StocktakingEdit edit;
        edit.stocktakingId = stocktaking_->id.value_or(QString());
        edit.title = title;
        edit.type = canonicalType;
        edit.notes = notes;
        edit.isPartial = isPartial;
        edit.parentStocktakingId = parentStocktakingId;
        edit.employeeIds = stocktaking_->employeesIds;
        edit.image = pickedImage;
        edit.storageIds = stocktaking_->storageIds;
        ok = co_await controller->updateStocktaking(edit);
    } else {
        NewStocktaking input;
        input.date = stocktakingDate;
        input.title = title;
        input.type = canonicalType;
        input.notes = notes;
        input.isPartial = isPartial;
        input.parentStocktakingId = parentStocktakingId;
        input.image = pickedImage;
        ok = (co_await controller->addStocktaking(input)).has_value();
    }
    if (!self || !controller)
        co_return;
    isSaving = false;
    if (ok) {
        const QString message = controller->successMessage;
        ModalLayer::close(this);
        startDetached(AppSnackBar::success(message), host.data());
    } else {
        startDetached(AppSnackBar::danger(controller->errorMessage.isEmpty()
                                              ? tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti")
                                              : controller->errorMessage,
                                          std::nullopt, this),
                      this);
    }
}
