/*
 * Builds the form that creates a stocktaking or edits an existing one, and hands the result to
 * StocktakingController. The presence of stocktaking_ decides between the two modes throughout.
 * The user's choices live in members, not in the choosers, so a chooser can be rebuilt when its
 * list changes, and refresh() then brings the visible widgets in line with those members. The
 * storages arrive later through a coroutine, which fills the storage members in one go and builds
 * their chooser. Saving passes through _onSave, which blocks a second run, to _onSaveInner, which
 * validates, turns labels back into ids and calls the controller. The coroutines hold a QPointer
 * to the form, because it can be destroyed while they wait.
 */
#include "views/inventory/widgets/addition_inventory.h"
#include "views/inventory/widgets/stocktaking_notes.h"

#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/overlay_text_field.h"
#include "models/stocktaking/stocktaking_type_helper.h"
#include "services/storages/storages_service.h"
#include "views/customers/widgets/allergy_multi_select_dropdown.h"
#include "views/inventory/inventory_screen_support.h"
#include "views/inventory/widgets/inventory_form_frame.h"

#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

const QColor kOrange(0xF9, 0x73, 0x16);
// How long the storage list may take to arrive before the chooser stays hidden.
constexpr int kStoragesWaitMs = 2000;

QString titleText() { return tx(u"العنوان", u"Title", u"Başlık"); }
QString typeLabel() { return tx(u"نوع الجرد", u"Inventory Type", u"Envanter Türü"); }
QString followsText() { return tx(u"يتبع جرد", u"Follows stocktaking", u"Bağlı olduğu sayım"); }
QString storageText() { return tx(u"المخزن", u"Storage", u"Storage"); }
QString employeesText() { return tx(u"موظفين", u"employees", u"Çalışanlar"); }
QString selectEmployeesText() { return tx(u"اختر موظفين", u"Select Employees", u"Çalışanları Seç"); }
QString requiredSuffix() { return tx(u"مطلوب", u"is required", u"gerekli"); }
// Puts the suffix after a field's label: with "Title" the English text is "Title is required".
QString required(const QString &label) { return label + QLatin1Char(' ') + requiredSuffix(); }
QString dateRequired() { return tx(u"تاريخ الجرد مطلوب", u"Inventory date is required", u"Envanter tarihi gerekli"); }

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// Replaces the widget a box holds (the old one goes once its own events are done).
template <typename T>
void replaceIn(QVBoxLayout *box, T *&current, T *next)
{
    // The old widget is hidden at once, so it is not seen beside its replacement while its
    // deletion is still pending.
    if (current) {
        current->hide();
        current->deleteLater();
    }
    // The caller's pointer is updated even when next is null, which leaves the box empty and no
    // pointer to the widget about to be deleted.
    current = next;
    if (next)
        box->addWidget(next);
}

// The box text of a multi-choice: the chosen names, or its hint.
QString choiceText(const QStringList &chosen, const QString &hint)
{
    // With "North" and "South" chosen the text is "North، South"; with nothing chosen it is the
    // hint.
    return chosen.isEmpty() ? hint : chosen.join(QStringLiteral("، "));
}

// A multi-choice that keeps `chosen` (owned by the form that holds it) and shows it in its box.
AllergyMultiSelectDropdown *multiChoice(QStringList &chosen, const QStringList &options, const QString &hint,
                                        const QString &name, QWidget *parent)
{
    // The callback is built before the chooser exists, so it reaches it through this shared cell,
    // filled right after construction. A callback that runs earlier, or after the chooser is gone,
    // finds null and only updates the list.
    auto holder = std::make_shared<QPointer<AllergyMultiSelectDropdown>>();
    auto *chooser = new AllergyMultiSelectDropdown(
        chosen, options,
        [&chosen, hint, holder](const QStringList &now) {
            // chosen is captured by reference, so the list must outlive the chooser. That is why
            // the callers pass members of the form.
            chosen = now;
            if (*holder)
                (*holder)->setHint(choiceText(now, hint));
        },
        choiceText(chosen, hint), parent);
    *holder = chooser;
    chooser->setObjectName(name);
    return chooser;
}

} // namespace

// Lays out the widgets first, then fills the lists, then builds the choosers and calls refresh().
// That order matters because refresh() uses the sections and the destination note without checking
// them for null.
AdditionInventory::AdditionInventory(std::optional<StocktakingModel> stocktaking, StocktakingController *controller,
                                     bool desktop, StoragesService *storages, QWidget *parent)
    : QWidget(parent), stocktakingController(controller), stocktaking_(std::move(stocktaking)), desktop_(desktop),
      storages_(storages)
{
    setObjectName(QStringLiteral("addition_inventory"));
    if (stocktaking_) {
        const StocktakingModel &s = *stocktaking_;
        canonicalType = StocktakingTypeHelper::canonicalFromAnyLabel(s.type);
        isPartial = s.isPartial;
        // A parent id is taken over only for a partial stocktaking. One stored on a full
        // stocktaking is dropped here and so is not sent back on saving.
        parentStocktakingId = s.isPartial ? s.parentStocktakingId : std::nullopt;
        // An invalid date or exactly 1970-01-01 00:00 counts as no date, and stocktakingDate then
        // keeps the value it already had.
        if (s.createdAt.isValid() && s.createdAt != QDateTime(QDate(1970, 1, 1), QTime(0, 0)))
            stocktakingDate = s.createdAt;
    }

    QVBoxLayout *column = InventoryFormFrame::column(this, stocktaking_ ? tx(u"تعديل الجرد", u"Edit Stocktaking", u"Sayımı Düzenle")
                                                                     : tx(u"إضافة جرد", u"Add Inventory", u"Envantere Ekle"));
    column->setSpacing(10);

    LabeledTextField::Args titleArgs;
    titleArgs.label = titleText();
    titleArgs.hint = titleText();
    auto *title = new LabeledTextField(titleArgs, this);
    title->setObjectName(QStringLiteral("inventory_form_title_field"));
    // The form works with the inner line edit from here on. The outer labelled widget is needed
    // only for the layout and has its own object name.
    titleController = title->field();
    titleController->setObjectName(QStringLiteral("inventory_form_title"));
    column->addWidget(title);

    column->addWidget(caption(typeLabel(), this));
    typeBox_ = new QVBoxLayout;
    typeBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(typeBox_);

    // Holds the scope note and the parent chooser together, so that refresh() can show or hide
    // both with one call.
    partialSection_ = new QWidget(this);
    partialSection_->setObjectName(QStringLiteral("inventory_form_partial"));
    auto *partial = new QVBoxLayout(partialSection_);
    partial->setContentsMargins(0, 0, 0, 0);
    partial->addWidget(new _PartialScopeNote(partialScopeTitle(), partialScopeBody(), partialSection_));
    partial->addWidget(caption(followsText(), partialSection_));
    parentBox_ = new QVBoxLayout;
    parentBox_->setContentsMargins(0, 0, 0, 0);
    partial->addLayout(parentBox_);
    column->addWidget(partialSection_);

    destinationNote_ = new _JardDestinationNote(false, this);
    column->addWidget(destinationNote_);

    storageSection_ = new QWidget(this);
    storageSection_->setObjectName(QStringLiteral("inventory_form_storage_section"));
    auto *storage = new QVBoxLayout(storageSection_);
    storage->setContentsMargins(0, 0, 0, 0);
    storage->addWidget(caption(storageText(), storageSection_));
    storageBox_ = new QVBoxLayout;
    storageBox_->setContentsMargins(0, 0, 0, 0);
    storage->addLayout(storageBox_);
    // Hidden until refresh() asks showsStorageChooser(), so the section does not appear while the
    // form is still being put together.
    storageSection_->hide();
    column->addWidget(storageSection_);

    // Employees and the date: side by side on desktop, the employees above the date elsewhere.
    auto *employees = new QWidget(this);
    auto *employeeColumn = new QVBoxLayout(employees);
    employeeColumn->setContentsMargins(0, 0, 0, 0);
    employeeColumn->addWidget(caption(employeesText(), employees));
    employeeBox_ = new QVBoxLayout;
    employeeBox_->setContentsMargins(0, 0, 0, 0);
    employeeColumn->addLayout(employeeBox_);
    employeeColumn->addStretch(1);

    const QString dateLabel = tx(u"تاريخ الجرد", u"Inventory Date", u"Envanter Tarihi");
    QWidget *dateField = nullptr;
    // Both branches leave fromDateController pointing at the line edit in use. Only the narrow
    // branch sets narrowDate_, and validateDate() relies on that to tell which way the error is
    // shown.
    if (desktop_) {
        auto *overlay = new OverlayTextField(
            dateLabel, tx(u"يوم / شهر / سنة", u"dd/mm/yyyy", u"gg/aa/yyyy"),
            [this](std::function<void()> close, std::function<void(const QString &)> select) -> QWidget * {
                CustomCalenderWidget::Args a;
                a.selectedDate = stocktakingDate.date();
                a.focusedDate = stocktakingDate.date();
                a.isEmbedded = true;
                // _onDatePicked() has to run first: it writes the formatted day into the field,
                // and select() then passes on that same text.
                a.onSave = [this, select](QDate day, QDate) {
                    _onDatePicked(day);
                    select(fromDateController->text());
                };
                a.onClose = close;
                auto *calendar = new CustomCalenderWidget(a);
                calendar->setObjectName(QStringLiteral("inventory_form_calendar"));
                return calendar;
            },
            340, 420, QColor(), this);
        fromDateController = overlay->field();
        dateField = overlay;
    } else {
        LabeledTextField::Args a;
        a.label = dateLabel;
        a.isDate = true;
        a.suffixIcon = QStringLiteral("calendar");
        a.validator = [](const QString &text) -> std::optional<QString> {
            if (text.trimmed().isEmpty())
                return dateRequired();
            return std::nullopt;
        };
        a.onSuffixIconTap = [this] {
            // The calendar dialog may still answer after the form is gone, so its callback goes
            // through this pointer and not through this.
            QPointer<AdditionInventory> self(this);
            startDetached(PickerHelper::showCustomCalendarDialog(this, stocktakingDate.date(),
                                                                 [self](QDate day) {
                                                                     if (self)
                                                                         self->_onDatePicked(day);
                                                                 }),
                          this);
        };
        narrowDate_ = new LabeledTextField(a, this);
        fromDateController = narrowDate_->field();
        dateField = narrowDate_;
    }
    dateField->setObjectName(QStringLiteral("inventory_form_date_field"));
    fromDateController->setObjectName(QStringLiteral("inventory_form_date"));
    fromDateController->setText(formatDdMmYyyy(stocktakingDate));
    auto *dateColumn = new QWidget(this);
    auto *dateLayout = new QVBoxLayout(dateColumn);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(dateField);
    dateError_ = new QLabel(dateColumn);
    dateError_->setObjectName(QStringLiteral("inventory_form_date_error"));
    dateError_->setStyleSheet(QStringLiteral("color:#F75555;font-size:12px;"));
    dateError_->hide();
    dateLayout->addWidget(dateError_);
    dateLayout->addStretch(1);
    // Takes the error away as soon as the field has text again. The label is shown only by the
    // desktop path of validateDate(); the narrow field reports through its own validator.
    connect(fromDateController, &QLineEdit::textChanged, this, [this] {
        if (!dateError_->isHidden() && !fromDateController->text().trimmed().isEmpty())
            dateError_->hide();
    });
    if (desktop_) {
        auto *row = new QHBoxLayout;
        row->addWidget(employees, 1);
        row->addWidget(dateColumn, 1);
        column->addLayout(row);
    } else {
        column->addWidget(employees);
        column->addWidget(dateColumn);
    }

    ImagePickerField::Args imageArgs;
    imageArgs.label = tx(u"صورة للجرد", u"Inventory Image", u"Envanter Resmi (hatırlatıcı)");
    imageArgs.onPick = [this] { startDetached(_pickImage(), this); };
    imageArgs.onRemove = [this] {
        // The stored path and the preview are cleared together, since a save reads pickedImage and
        // not the widget.
        pickedImage.reset();
        image_->setFile(std::nullopt);
    };
    image_ = new ImagePickerField(imageArgs, this);
    image_->setObjectName(QStringLiteral("inventory_form_image"));
    column->addWidget(image_);

    column->addWidget(caption(tx(u"ملاحظات", u"Notes", u"Notlar"), this));
    notesController = new QPlainTextEdit(this);
    notesController->setObjectName(QStringLiteral("inventory_form_notes"));
    // Room for four lines of text plus 12 pixels: with a line spacing of 16 the height is 16 * 4 +
    // 12 = 76.
    notesController->setFixedHeight(notesController->fontMetrics().lineSpacing() * 4 + 12);
    column->addWidget(notesController);

    column->addStretch(1);
    const auto save = [this] { return _onSave(); };
    // Closing is refused while a save is running, so cancelling cannot take the form away before
    // the controller has answered.
    const auto cancel = [this] {
        if (!isSaving)
            ModalLayer::close(this);
    };
    // The returned callable switches the action buttons' busy state; setSaving() calls it along
    // with changing isSaving.
    setBusy_ = InventoryFormFrame::actions(this, column, desktop_, QStringLiteral("inventory_form_actions"), save, cancel);

    if (stocktaking_) {
        titleController->setText(stocktaking_->title);
        notesController->setPlainText(stocktaking_->notes.value_or(QString()));
    }
    // The employee map must be filled before _preselectEmployees(), which reads it backwards, and
    // the selection must be set before buildEmployeeChooser(), which shows it as the box text.
    // refresh() comes last because it writes into the choosers.
    _buildEmployeeLists();
    if (stocktaking_)
        _preselectEmployees();
    buildTypeChooser();
    buildParentChooser();
    buildEmployeeChooser();
    refresh();
    if (stocktakingController)
        connect(stocktakingController, &StocktakingController::changed, this, [this] {
            // The choices follow the controller's lists; what was chosen stays.
            QPointer<AdditionInventory> self(this);
            // The rebuild is queued, so it runs from the event loop after the code that emitted
            // the signal has returned. _preselectEmployees() is left out on purpose of the rule
            // above: it would replace the user's current picks with the stored employees.
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (!self)
                        return;
                    self->_buildEmployeeLists();
                    self->buildTypeChooser();
                    self->buildParentChooser();
                    self->buildEmployeeChooser();
                    self->refresh();
                },
                Qt::QueuedConnection);
        });
    // Started last because the task can finish by building the storage chooser and calling
    // refresh(), which need the boxes and sections created above.
    startDetached(_loadStorages(), this);
}

AdditionInventory::~AdditionInventory() = default;

// Starts from empty on each call, so employees who left the controller's list disappear. Entries
// without a name or an id are skipped, since a choice is shown by name and saved by id.
void AdditionInventory::_buildEmployeeLists()
{
    employeeNameToId.clear();
    employeeNames.clear();
    if (!stocktakingController)
        return;
    for (const QVariantMap &e : stocktakingController->employees) {
        const QString name = e.value(QStringLiteral("name")).toString();
        const QString id = e.value(QStringLiteral("id")).toString();
        if (name.isEmpty() || id.isEmpty())
            continue;
        employeeNameToId.insert(name, id);
        employeeNames << name;
    }
}

// Turns the name-to-id map around to find the names of the stored ids. A stored id that is not in
// the current employee list has no name to show and is left out of the selection.
void AdditionInventory::_preselectEmployees()
{
    QMap<QString, QString> idToName;
    for (auto it = employeeNameToId.constBegin(); it != employeeNameToId.constEnd(); ++it)
        idToName.insert(it.value(), it.key());
    selectedEmployeeNames.clear();
    if (!stocktaking_)
        return;
    for (const QString &id : stocktaking_->employeesIds)
        if (idToName.contains(id))
            selectedEmployeeNames << idToName.value(id);
}

// A name missing from the map yields no id. This also covers the "-" entry that
// buildEmployeeChooser() offers when there are no employees: choosing it adds nothing to the saved
// list.
QStringList AdditionInventory::_getSelectedEmployeeIds() const
{
    QStringList ids;
    for (const QString &name : selectedEmployeeNames)
        if (employeeNameToId.contains(name))
            ids << employeeNameToId.value(name);
    return ids;
}

QStringList AdditionInventory::_typeOptions() const
{
    // The primary type is offered in an edit only if the record itself is an opening one, and in a
    // new form only while the controller has no primary stocktaking. Without a controller a new
    // form offers it too.
    QStringList options;
    const bool primary = stocktaking_ ? StocktakingTypeHelper::isOpeningJard(stocktaking_->type, stocktaking_->isPartial)
                                      : !(stocktakingController && stocktakingController->hasPrimaryStocktaking());
    if (primary)
        options << StocktakingTypeHelper::labelFromCanonical(StocktakingTypeHelper::kPrimary);
    options << StocktakingTypeHelper::labelFromCanonical(StocktakingTypeHelper::kSeasonal)
            << StocktakingTypeHelper::labelFromCanonical(StocktakingTypeHelper::kCustom) << StocktakingTypeHelper::partialLabel();
    return options;
}

// A partial stocktaking has a text even while its type is still empty, because its type is known
// only once a parent is chosen.
QString AdditionInventory::typeText() const
{
    if (!canonicalType.isEmpty() || isPartial)
        return StocktakingTypeHelper::displayLabel(canonicalType, isPartial);
    return typeLabel();
}

void AdditionInventory::buildTypeChooser()
{
    CustomOneSelectDropdown::Options o;
    o.hint = typeLabel();
    // Created without a value, which refresh() sets afterwards. In the callback _onTypeSelected()
    // must come before refresh(), because refresh() reads the members it changes.
    auto *chooser = new CustomOneSelectDropdown(
        [this](const QString &label) {
            _onTypeSelected(label);
            refresh();
        },
        _typeOptions(), std::nullopt, o, this);
    chooser->setObjectName(QStringLiteral("inventory_form_type"));
    replaceIn(typeBox_, type_, chooser);
}

void AdditionInventory::_onTypeSelected(const QString &label)
{
    if (StocktakingTypeHelper::isPartialLabel(label)) {
        // Changing from a full type to partial clears the type, which will come from the parent.
        // Choosing partial again while it is already set keeps the chosen parent and its type.
        if (!isPartial) {
            canonicalType.clear();
            parentStocktakingId.reset();
        }
        isPartial = true;
        return;
    }
    // A full stocktaking follows no other, so a parent chosen earlier must not remain and be sent
    // along on saving.
    isPartial = false;
    parentStocktakingId.reset();
    // A label with no canonical form is kept as the type unchanged, so the choice is not lost.
    canonicalType = StocktakingTypeHelper::canonicalFromLabel(label).value_or(label);
}

QList<QPair<QString, StocktakingModel>> AdditionInventory::_parentOptions() const
{
    QList<QPair<QString, StocktakingModel>> options;
    if (!stocktakingController)
        return options;
    QSet<QString> taken;
    // Labels must differ for the user to tell entries apart. If "Count A" is already taken, a
    // second one with id "a1b2c3d4" becomes "Count A · a1b2c3", while the first keeps its plain
    // label.
    for (const StocktakingModel &s : stocktakingController->followableStocktakings()) {
        QString label = StocktakingTypeHelper::parentLabel(s);
        if (taken.contains(label))
            label += QStringLiteral(" · ") + s.id.value_or(QString()).left(6);
        taken.insert(label);
        options << qMakePair(label, s);
    }
    return options;
}

// A partial stocktaking takes its type from the one it follows, so choosing the parent fills both
// members that _onSaveInner() requires.
void AdditionInventory::_onParentSelected(const std::optional<StocktakingModel> &stocktaking)
{
    if (!stocktaking)
        return;
    parentStocktakingId = stocktaking->id;
    canonicalType = StocktakingTypeHelper::canonicalFromAnyLabel(stocktaking->type);
}

void AdditionInventory::buildParentChooser()
{
    // Replaced before the chooser is built, because the index callback looks up the record here by
    // position. The labels are therefore taken from this list in the same order.
    parentOptions_ = _parentOptions();
    // takeAt() hands over the layout item but not its widget, so each is removed separately. The
    // box is emptied item by item because it may hold either a chooser or the "no approved
    // stocktaking" label.
    while (QLayoutItem *item = parentBox_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // Cleared before the early return below, so that refresh() does not reach a chooser that is
    // waiting to be deleted.
    parent_ = nullptr;
    if (parentOptions_.isEmpty()) {
        auto *none = new QLabel(tx(u"لا يوجد جرد معتمد يتبعه الجرد الجزئي — اعتمد جرداً أولاً.",
                                   u"No approved stocktaking to follow yet — approve a stocktaking first.",
                                   u"Bağlanacak onaylı sayım yok — önce bir sayımı onaylayın."),
                                partialSection_);
        none->setObjectName(QStringLiteral("inventory_form_no_parent"));
        none->setWordWrap(true);
        QFont f = none->font();
        f.setWeight(QFont::DemiBold);
        none->setFont(f);
        none->setStyleSheet(QStringLiteral("color:%1;").arg(kOrange.name()));
        parentBox_->addWidget(none);
        return;
    }
    QStringList labels;
    for (const auto &[label, s] : parentOptions_)
        labels << label;
    CustomOneSelectDropdown::Options o;
    o.hint = followsText();
    // The index callback stores the parent, while the text callback passed to the constructor only
    // refreshes the form. The range test covers a cleared choice and an index that does not fit
    // the list.
    o.onIndexChanged = [this](int index) {
        if (index >= 0 && index < parentOptions_.size())
            _onParentSelected(parentOptions_.at(index).second);
    };
    parent_ = new CustomOneSelectDropdown([this](const QString &) { refresh(); }, labels, std::nullopt, o, partialSection_);
    parent_->setObjectName(QStringLiteral("inventory_form_parent"));
    parentBox_->addWidget(parent_);
}

void AdditionInventory::buildStorageChooser()
{
    // selectedStorageLabels is handed over by reference, so the user's picks are written straight
    // into the member that _onSaveInner() reads.
    replaceIn(storageBox_, storageChooser_,
              multiChoice(selectedStorageLabels, storageLabels_, storageText(), QStringLiteral("inventory_form_storages"), storageSection_));
}

void AdditionInventory::buildEmployeeChooser()
{
    // With no employees the chooser still gets one entry, "-", which has no id and is skipped when
    // the ids are collected.
    const QStringList options = employeeNames.isEmpty() ? QStringList{QStringLiteral("-")} : employeeNames;
    replaceIn(employeeBox_, employeeChooser_,
              multiChoice(selectedEmployeeNames, options, selectEmployeesText(), QStringLiteral("inventory_form_employees"), this));
}

// Copies state from the members to the widgets and changes no choice itself, so it can be called
// after any change. It expects the members to be up to date already.
void AdditionInventory::refresh()
{
    if (type_)
        type_->setValue(!canonicalType.isEmpty() || isPartial ? std::optional<QString>(typeText()) : std::nullopt);
    partialSection_->setVisible(isPartial);
    if (parent_) {
        std::optional<QString> shown;
        // The first test is needed because two empty optionals compare equal: without it a record
        // lacking an id would appear chosen while no parent is set. If the parent is not in the
        // list the chooser shows nothing, but parentStocktakingId stays and is still saved.
        for (const auto &[label, s] : parentOptions_)
            if (parentStocktakingId && s.id == parentStocktakingId)
                shown = label;
        parent_->setValue(shown);
    }
    // Once a type is chosen; for a partial stocktaking only after its parent is.
    destinationNote_->setVisible(!canonicalType.isEmpty() && (!isPartial || parentStocktakingId.has_value()));
    destinationNote_->setPrimary(StocktakingTypeHelper::isPrimary(canonicalType));
    storageSection_->setVisible(showsStorageChooser());
}

// Gathers everything in local variables and writes the members only after the last wait, so the
// form does not show a half-loaded storage list.
QCoro::Task<void> AdditionInventory::_loadStorages()
{
    const std::optional<QString> org = SessionContext::organizationId();
    if (!org || org->isEmpty() || !storages_) {
        isLoadingStorages = false;
        co_return;
    }
    QPointer<AdditionInventory> self(this);
    // The waits below can outlast the form, so they use these copies and not its members. The
    // copies belong to the coroutine and stay alive with it.
    StoragesService *storages = storages_;
    const QString organizationId = *org;
    bool multi = false;
    std::optional<QString> main;
    QList<OrganizationStorageModel> list;
    // A failure does not end the load. Values read before it are kept and the rest stay empty, so
    // the code below still runs and clears isLoadingStorages.
    try {
        multi = co_await storages->isMultiStorageEnabled(organizationId);
        list = co_await inventory_screens::firstStorages(storages, organizationId, kStoragesWaitMs);
        const QString mainId = co_await StoragesService::getMainStorageId(organizationId);
        if (!mainId.isEmpty())
            main = mainId;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error loading storages: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;

    // active holds what the chooser offers, while all also has the ids of inactive storages. Both
    // are needed later: storageListFor() compares against all, and an inactive storage of an
    // edited record must be recognised.
    QList<OrganizationStorageModel> active;
    QStringList all;
    for (const OrganizationStorageModel &s : list) {
        if (s.id.isEmpty())
            continue;
        all << s.id;
        if (s.isActive)
            active << s;
    }
    // Only active storages are counted, so a name shared with an inactive one, which is not
    // offered, needs no addition.
    QMap<QString, int> nameCount;
    for (const OrganizationStorageModel &s : active)
        ++nameCount[s.name];
    QStringList labels;
    QMap<QString, QString> labelToId;
    for (const OrganizationStorageModel &s : active) {
        // Labels serve as map keys and must be unique. Two storages named "Main" with ids "ab12x"
        // and "ab12y" become "Main (ab12)" and "Main (ab12y)": the second would repeat the short
        // form, so it gets the full id.
        QString label = s.name;
        if (nameCount.value(s.name) >= 2) {
            label = s.name + QStringLiteral(" (") + s.id.left(4) + QLatin1Char(')');
            if (labelToId.contains(label))
                label = s.name + QStringLiteral(" (") + s.id + QLatin1Char(')');
        }
        labels << label;
        labelToId.insert(label, s.id);
    }
    QMap<QString, QString> idToLabel;
    for (auto it = labelToId.constBegin(); it != labelToId.constEnd(); ++it)
        idToLabel.insert(it.value(), it.key());

    QStringList chosen;
    QSet<QString> hidden;
    // A missing or empty stored list is read as all storages. Each id then becomes a chosen label
    // if its storage is active, goes into hidden if it is known but inactive, and is dropped if it
    // is unknown.
    if (stocktaking_) {
        const QStringList base =
            stocktaking_->storageIds && !stocktaking_->storageIds->isEmpty() ? *stocktaking_->storageIds : all;
        for (const QString &id : base) {
            if (idToLabel.contains(id)) {
                if (!chosen.contains(idToLabel.value(id)))
                    chosen << idToLabel.value(id);
            } else if (all.contains(id)) {
                // Such a storage cannot be shown in the chooser, so it is remembered here and
                // added back when the edit is saved.
                hidden.insert(id);
            }
        }
        // Reached, for example, when none of the stored ids is known any more: the form then
        // starts with every active storage chosen.
        if (chosen.isEmpty() && hidden.isEmpty())
            chosen = labels;
    } else {
        chosen = labels;
    }

    // There is no wait from here to the end, so the members change together. The chooser is built
    // after them because it reads the new labels and selection.
    multiStorageEnabled = multi;
    activeStorages = active;
    allStorageIds = all;
    storageLabels_ = labels;
    storageLabelToId = labelToId;
    selectedStorageLabels = chosen;
    hiddenStorageIds = hidden;
    mainStorageId = main;
    isLoadingStorages = false;
    buildStorageChooser();
    refresh();
}

// Searches the label map by value. An id without a label, such as that of an inactive storage, is
// returned as it is, so the caller always has something to show.
QString AdditionInventory::storageLabelFor(const QString &id) const
{
    for (auto it = storageLabelToId.constBegin(); it != storageLabelToId.constEnd(); ++it)
        if (it.value() == id)
            return it.key();
    return id;
}

// A choice covering every known storage is returned as nullopt, whatever its order. With a, b and
// c known, {c, a, b} gives nullopt and {a, b} gives the list itself. An empty choice must be
// refused by the caller first, since with no storages known it would also give nullopt.
std::optional<QStringList> AdditionInventory::storageListFor(const QStringList &ids) const
{
    const QSet<QString> set(ids.begin(), ids.end());
    const QSet<QString> all(allStorageIds.begin(), allStorageIds.end());
    if (set.size() == all.size() && set.contains(all))
        return std::nullopt;
    return ids;
}

// Only the day changes: a stocktaking dated 14:30 stays at 14:30 on the new day. stocktakingDate
// is what gets saved and the field shows its text, so both are set together.
void AdditionInventory::_onDatePicked(QDate day)
{
    stocktakingDate = QDateTime(day, stocktakingDate.time());
    fromDateController->setText(formatDdMmYyyy(day));
}

QCoro::Task<void> AdditionInventory::_pickImage()
{
    QPointer<AdditionInventory> self(this);
    const std::optional<QString> file = co_await PickerHelper::pickImage(ImageSource::gallery);
    // No file means nothing was picked, and an image chosen earlier then stays in place.
    if (!self || !file)
        co_return;
    pickedImage = file;
    image_->setFile(file);
}

// isSaving is what _onSave() and the cancel action test, so it must change together with the busy
// look of the buttons.
void AdditionInventory::setSaving(bool saving)
{
    isSaving = saving;
    if (setBusy_)
        setBusy_(saving);
}

void AdditionInventory::showDanger(const QString &text)
{
    startDetached(AppSnackBar::danger(text, std::nullopt, this), this);
}

// Returns true when the field has text. The narrow field's validate() returns an error text on
// failure, hence the negation; on desktop the same rule is applied here and shown in dateError_.
bool AdditionInventory::validateDate()
{
    if (narrowDate_)
        return !narrowDate_->validate().has_value();
    const bool empty = fromDateController->text().trimmed().isEmpty();
    dateError_->setText(empty ? dateRequired() : QString());
    dateError_->setVisible(empty);
    return !empty;
}

// Keeps isSaving set for the whole of _onSaveInner() and clears it on each way out, including its
// early returns. An exception is passed on after the buttons are released.
QCoro::Task<void> AdditionInventory::_onSave()
{
    if (isSaving)
        co_return;
    QPointer<AdditionInventory> self(this);
    setSaving(true);
    try {
        co_await _onSaveInner();
    } catch (...) {
        if (self)
            setSaving(false);
        throw;
    }
    // A successful save closes the form, so it may be gone by now and is tested before it is
    // touched.
    if (self)
        setSaving(false);
}

QCoro::Task<void> AdditionInventory::_onSaveInner()
{
    QPointer<AdditionInventory> self(this);
    // The controller can disappear during a wait just as the form can, so after the waits below
    // both pointers are tested before either is used.
    QPointer<StocktakingController> controller = stocktakingController;
    if (!controller)
        co_return;
    if (!validateDate())
        co_return;
    // Applies to new stocktakings only; otherwise a pending one could not be edited while it is
    // pending.
    if (!stocktaking_ && controller->hasPendingStocktaking()) {
        startDetached(AppSnackBar::warning(tx(u"يجب إنهاء الجرد المعلق قبل بدء جرد جديد",
                                              u"Finish the pending inventory before starting a new one",
                                              u"Yeni bir envanter başlatmadan önce bekleyen envanteri tamamlayın"),
                                           std::nullopt, this),
                      this);
        co_return;
    }
    const QString title = titleController->text().trimmed();
    if (title.isEmpty()) {
        showDanger(required(titleText()));
        co_return;
    }
    // A partial stocktaking without a parent also has an empty type, so the message names the
    // parent: "Follows stocktaking is required". For a full one it names the type.
    if (canonicalType.isEmpty() || (isPartial && !parentStocktakingId)) {
        showDanger(required(isPartial ? followsText() : typeLabel()));
        co_return;
    }
    std::optional<QString> image;
    if (pickedImage) {
        QFile file(*pickedImage);
        // A file that cannot be read is logged and the save goes on without it. In an edit the
        // stored image is then sent again.
        if (file.open(QIODevice::ReadOnly)) {
            image = QString::fromLatin1(file.readAll().toBase64());
        } else {
            qWarning().noquote() << QStringLiteral("Image encoding error: ") + file.errorString();
        }
    }
    const QStringList employeeIds = _getSelectedEmployeeIds();
    const QString notesText = notesController->toPlainText().trimmed();
    const std::optional<QString> notes = notesText.isEmpty() ? std::nullopt : std::optional<QString>(notesText);
    const QString storageRequired = storageText() + QLatin1Char(' ') + requiredSuffix();
    // Labels are turned back into ids here. A label that the map does not know is skipped, and an
    // id is added only once.
    QStringList chosenIds;
    for (const QString &label : selectedStorageLabels)
        if (storageLabelToId.contains(label) && !chosenIds.contains(storageLabelToId.value(label)))
            chosenIds << storageLabelToId.value(label);
    // Taken before the waits because the form is closed before the success message appears, so the
    // message needs a widget that remains. The form itself is used only when it has no parent.
    QWidget *context = parentWidget() ? parentWidget() : this;
    QPointer<QWidget> host(context);

    if (!stocktaking_) {
        // Stays empty when the chooser is not shown, the same value storageListFor() gives for a
        // choice of every storage.
        std::optional<QStringList> storageIds;
        if (showsStorageChooser()) {
            if (chosenIds.isEmpty()) {
                showDanger(storageRequired);
                co_return;
            }
            storageIds = storageListFor(chosenIds);
        }
        NewStocktaking input;
        input.date = stocktakingDate;
        input.employeeIds = employeeIds;
        input.image = image;
        input.isPartial = isPartial;
        input.notes = notes;
        input.parentStocktakingId = parentStocktakingId;
        input.storageIds = storageIds;
        input.title = title;
        input.type = canonicalType;
        // An empty result means that nothing was created; the controller's errorMessage is shown
        // and the form stays open with its input.
        const std::optional<QString> id = co_await controller->addStocktaking(input);
        if (!self || !controller)
            co_return;
        if (!id) {
            showDanger(controller->errorMessage);
            co_return;
        }
    } else {
        const QString stocktakingId = stocktaking_->id.value_or(QString());
        // Starts from the stored list, so an edit made without the storage chooser leaves the
        // storages as they were.
        std::optional<QStringList> storageIds = stocktaking_->storageIds;
        QStringList toDrop;
        if (showsStorageChooser()) {
            // Inactive storages of the record are added back, since the user could not see or
            // unselect them. With a chosen and h hidden the list is {a, h}; without this step the
            // edit would remove h unnoticed.
            QStringList ids = chosenIds;
            for (const QString &id : allStorageIds)
                if (hiddenStorageIds.contains(id) && !ids.contains(id))
                    ids << id;
            if (ids.isEmpty()) {
                showDanger(storageRequired);
                co_return;
            }
            const QString main = mainStorageId.value_or(QString());
            const QMap<QString, int> counted = co_await controller->getCountedStorageCounts(stocktakingId, main);
            if (!self || !controller)
                co_return;
            // Keeps the storages that have counts but are no longer in the list. With counts a: 5
            // and b: 3 and only a chosen, the single entry is (b, 3), and the user is asked about
            // it.
            QList<QPair<QString, int>> entries;
            for (auto it = counted.constBegin(); it != counted.constEnd(); ++it)
                if (!ids.contains(it.key()))
                    entries << qMakePair(it.key(), it.value());
            if (!entries.isEmpty()) {
                // Declining ends the save before anything is sent and leaves the form open, so the
                // storage can be chosen again. toDrop is filled only after a yes.
                const bool confirmed = co_await _confirmDropCountedStorages(entries);
                if (!self || !controller || !confirmed)
                    co_return;
                for (const auto &[id, count] : entries)
                    toDrop << id;
            }
            storageIds = storageListFor(ids);
        }
        StocktakingEdit edit;
        edit.employeeIds = employeeIds;
        edit.stocktakingId = stocktakingId;
        // A newly read image replaces the stored one; otherwise the stored one is sent again.
        edit.image = image ? image : stocktaking_->image;
        edit.isPartial = isPartial;
        edit.mainStorageId = mainStorageId;
        edit.notes = notes;
        edit.parentStocktakingId = parentStocktakingId;
        edit.storageIds = storageIds;
        edit.storageIdsToDrop = toDrop;
        edit.title = title;
        edit.type = canonicalType;
        const bool ok = co_await controller->updateStocktaking(edit);
        if (!self || !controller)
            co_return;
        if (!ok) {
            showDanger(controller->errorMessage);
            co_return;
        }
    }
    // Copied before the form is closed. After close() only this text and host are used, because
    // the form may no longer exist.
    const QString message = controller->successMessage;
    ModalLayer::close(this);
    startDetached(AppSnackBar::success(message, std::nullopt, host.data()), host.data());
}

// Takes the entries by value, so the coroutine owns its copy while the dialog is open.
QCoro::Task<bool> AdditionInventory::_confirmDropCountedStorages(QList<QPair<QString, int>> entries)
{
    QPointer<AdditionInventory> self(this);
    QStringList names;
    QList<ConfirmDetail> details;
    // Each storage appears twice in the dialog: as a detail row with its count, and in the joined
    // names of the warning note.
    for (const auto &[id, count] : entries) {
        const QString label = storageLabelFor(id);
        names << label;
        details << ConfirmDetail{label, QString::number(count), false};
    }
    const QString joined = names.join(QStringLiteral("، "));
    ConfirmDialogArgs args;
    args.message = tx(u"المخازن التالية فيها أصناف معدودة، وسيتم حذف عدّاتها من هذا الجرد نهائياً:",
                      u"These storages already have counted items. Their counts will be permanently removed from this stocktaking:",
                      u"Bu depolarda sayılmış ürünler var. Sayımları bu envanterden kalıcı olarak silinecek:");
    args.details = details;
    // The names stand at a different place in each language's sentence, so the note is put
    // together per language and not chosen from fixed texts. Every language other than English and
    // Turkish gets the Arabic sentence.
    switch (activeLanguage()) {
    case AppLanguage::English:
        args.warningNote = QStringLiteral("The counted storage \"") + joined + QStringLiteral("\" will be removed from this stocktaking.");
        break;
    case AppLanguage::Turkish:
        args.warningNote = QLatin1Char('"') + joined + QStringLiteral("\" deposunun sayımı bu sayımdan kaldırılacak.");
        break;
    default:
        args.warningNote = QStringLiteral("سيُلغى عدّ المخزن «") + joined + QStringLiteral("» من هذا الجرد.");
        break;
    }
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const bool confirmed = co_await AppConfirmDialog::show(
        this, ConfirmKind::warning, tx(u"حذف مخازن معدودة من الجرد؟", u"Remove counted storages?", u"Sayılan depolar kaldırılsın mı?"), args);
    // A yes counts only if the form still exists, since the caller would otherwise go on to save
    // for a form that is gone.
    co_return confirmed && self;
}
