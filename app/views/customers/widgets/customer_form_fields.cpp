/*
 * Supplies the building blocks of the customer form: captioned inputs with a message line,
 * pickers, the dialog frame and the button footer. Most functions create a widget under the given
 * parent and hand changes back through callbacks, so the form itself keeps the values. The picker
 * coroutines watch their owner with a QPointer, since it may be closed while a picker is open.
 * Customer types and allergies are shown as labels and names; the type is translated back to its
 * key here, while allergy names go to the caller as they are. Footer keeps the save and cancel
 * buttons matched to the window's width and to the busy state.
 */
#include "views/customers/widgets/customer_form_fields.h"

#include "bindings/registry.h"
#include "controllers/allergies/allergies_controller.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/widgets/image_picker_field.h"
#include "core/localization/app_localizations.h"
#include "core/styles/colors_manager.h"
#include "core/utils/label_tables.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/field_message_line.h"
#include "core/widgets/form_action_buttons.h"
#include "core/widgets/form_small_actions_btns.h"
#include "core/widgets/modal_layer.h"
#include "views/customers/widgets/allergy_multi_select_dropdown.h"

#include <QBoxLayout>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include <stdexcept>

namespace CustomerForm {

// Builds caption, input and message line in one block and returns pointers to them. The block is
// the parent of all three, so deleting it removes the whole field. The caption starts empty and is
// set by the caller; the validator may be empty.
Field field(QWidget *parent, const QString &objectName, MyTextField::Args args,
            std::function<std::optional<QString>(const QString &)> validator)
{
    Field f;
    f.block = new QWidget(parent);
    auto *column = new QVBoxLayout(f.block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    f.caption = new QLabel(f.block);
    column->addWidget(f.caption);
    f.input = new MyTextField(std::move(args), f.block);
    f.input->setObjectName(objectName);
    column->addWidget(f.input);
    f.message = new FieldMessageLine(f.block);
    f.message->setObjectName(objectName + QStringLiteral("_message"));
    f.message->setStyleSheet(QStringLiteral("color: #F75555;"));
    f.message->hide();
    column->addWidget(f.message);
    QLabel *message = f.message;
    MyTextField *input = f.input;
    // The line shows the field's own check, else a refused key's reason for as long as it stands.
    const auto show = [message, input](const std::optional<QString> &checked) {
        const std::optional<QString> shown = InputRule::messageOf(input, checked);
        message->setText(shown.value_or(QString()));
        message->setVisible(shown.has_value());
    };
    // The block is the context of these connections, so they end with it and the captured label
    // and input are not used after their deletion.
    QObject::connect(f.input, &MyTextField::inputRefused, f.block, [show] { show(std::nullopt); });
    if (validator) {
        // textEdited is sent for the user's typing and not for setText, so filling a form with
        // stored values raises no message.
        QObject::connect(f.input, &QLineEdit::textEdited, f.block, [show, validator](const QString &text) {
            show(validator(text));
        });
    }
    // A message that stands is asked again when the value changes in any way (a picked date, a filled-in
    // amount), so that it never outlives the mistake; a field without a rule of its own loses it.
    QObject::connect(f.input, &QLineEdit::textChanged, f.block, [message, show, validator](const QString &text) {
        // isHidden reports the label's own state. isVisible would also be false while the form is
        // not on screen, and a standing message would then be missed.
        if (message->isHidden())
            return;
        show(validator ? validator(text) : std::nullopt);
    });
    return f;
}

QString nameRequired() { return tx(u"اسم الزبون مطلوب!", u"Customer name is required !", u"Müşteri adı gerekli!"); }

Field nameField(QWidget *parent)
{
    MyTextField::Args text;
    const QString label = tx(u"اسم الزبون", u"Customer Name", u"Müşteri Adı");
    text.hintText = label;
    // A name made of blanks counts as missing, as it does in the edit screen's save.
    Field f = field(parent, QStringLiteral("customer_name"), text, [](const QString &t) -> std::optional<QString> {
        return t.trimmed().isEmpty() ? std::optional<QString>(nameRequired()) : std::nullopt;
    });
    f.caption->setText(label);
    return f;
}

// The caller brings the rule for the number; this function sets the look and the keyboard.
Field idNumberField(QWidget *parent, std::function<std::optional<QString>(const QString &)> validator)
{
    MyTextField::Args number;
    number.hintText = QStringLiteral("XXXX XXX XXX");
    number.keyboardType = TextKeyboard::number;
    Field f = field(parent, QStringLiteral("customer_id_number"), number, std::move(validator));
    f.caption->setText(tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası"));
    return f;
}

// The date can be typed or picked: a tap on the calendar icon runs onCalendar, and typed text goes
// through birthDateRefusal.
Field birthDateField(QWidget *parent, std::function<void()> onCalendar)
{
    MyTextField::Args date;
    date.hintText = QStringLiteral("DD/MM/YYYY");
    date.isDate = true;
    date.keyboardType = TextKeyboard::number;
    date.suffixIcon = QStringLiteral("calendar");
    date.onSuffixTap = std::move(onCalendar);
    Field f = field(parent, QStringLiteral("customer_dob"), date, birthDateRefusal);
    f.caption->setText(tx(u"تاريخ الميلاد", u"Birth Date", u"Doğum Tarihi"));
    return f;
}

// Returns the reason a date is refused, or no value when it is acceptable. An empty text passes,
// because the birth date is optional. Today passes too; tomorrow is refused as lying in the
// future.
std::optional<QString> birthDateRefusal(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> day = tryParseAnyDate(typed);
    if (!day || !day->date().isValid())
        return tx(u"اكتب التاريخ يومًا/شهرًا/سنة (05/03/1990)", u"Write the date as day/month/year (05/03/1990)",
                  u"Tarihi gün/ay/yıl olarak yazın (05/03/1990)");
    if (day->date() > Clock::now().date())
        return tx(u"لا يمكن أن يكون تاريخ الميلاد في المستقبل", u"A birth date cannot be in the future",
                  u"Doğum tarihi gelecekte olamaz");
    return std::nullopt;
}

Field addressField(QWidget *parent)
{
    MyTextField::Args text;
    const QString label = tx(u"العنوان", u"Address", u"Adres");
    text.hintText = label;
    Field f = field(parent, QStringLiteral("customer_address"), text);
    f.caption->setText(label);
    return f;
}

ImagePickerField *photoField(QWidget *parent, std::function<void()> onPick, std::function<void()> onRemoved)
{
    // The remove action clears the picker it belongs to, which exists only once it is built.
    auto built = std::make_shared<QPointer<ImagePickerField>>();
    ImagePickerField::Args args;
    args.onPick = std::move(onPick);
    // The closure is stored in args before the picker exists, so it holds a shared pointer that is
    // filled after construction. The inner QPointer turns null with the picker. The owner's
    // callback runs first, then the shown file is cleared.
    args.onRemove = [built, onRemoved = std::move(onRemoved)] {
        if (onRemoved)
            onRemoved();
        if (*built)
            (*built)->setFile(std::nullopt);
    };
    auto *picker = new ImagePickerField(args, parent);
    *built = picker;
    picker->setObjectName(QStringLiteral("customer_photo"));
    return picker;
}

// Puts a caption above a ready-made control and moves that control into the new block, which from
// then on owns it.
QWidget *labeled(QWidget *parent, const QString &caption, QWidget *control)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(caption, block);
    column->addWidget(label);
    control->setParent(block);
    column->addWidget(control);
    return block;
}

QWidget *pair(QWidget *parent, QWidget *first, QWidget *second, bool sideBySide)
{
    auto *row = new QWidget(parent);
    auto *layout = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    first->setParent(row);
    second->setParent(row);
    // Equal stretch shares the width: side by side in 600 pixels, less the gap of 12, gives 294
    // each unless a widget needs more. Top alignment keeps the inputs level when a message line
    // makes one field taller.
    layout->addWidget(first, 1, Qt::AlignTop);
    layout->addWidget(second, 1, Qt::AlignTop);
    return row;
}

namespace {
// The order must match the labels from customerType, because typeKeyOfLabel pairs them by index.
const char *const kTypeKeys[] = {"personal", "insurance_company", "organization"};
}

// Finds the key behind a label in the current language: the second label gives insurance_company.
// An unknown label gives an empty string. The bound of 3 is the length of kTypeKeys and must grow
// with it.
QString typeKeyOfLabel(const QString &label)
{
    const QStringList labels = customerType(AppLocalizations::current());
    for (int i = 0; i < labels.size() && i < 3; ++i)
        if (labels.at(i) == label)
            return QString::fromLatin1(kTypeKeys[i]);
    return QString();
}

CustomOneSelectDropdown *typeDropdown(QWidget *parent, const QString &currentKey, std::function<void(const QString &)> onKey)
{
    CustomOneSelectDropdown::Options options;
    options.hint = tx(u"نوع الزبون", u"Customer Type", u"Müşteri Türü");
    // The dropdown works with labels, so the key is translated on the way in and back again on
    // each choice. A key without a label selects nothing, and the hint shows instead.
    const QString shown = getLocalizedCustomerType(currentKey, AppLocalizations::current());
    auto *dropdown = new CustomOneSelectDropdown(
        [onKey](const QString &label) { onKey(typeKeyOfLabel(label)); }, customerType(AppLocalizations::current()),
        shown.isEmpty() ? std::nullopt : std::optional<QString>(shown), options, parent);
    dropdown->setObjectName(QStringLiteral("customer_type"));
    return dropdown;
}

// Two names such as Milk and Nuts become "Milk, Nuts". No names give an empty text, which
// allergyPicker turns into no value so that the box shows its default caption.
QString allergyHint(const QStringList &selected)
{
    return selected.join(QStringLiteral(", "));
}

AllergyMultiSelectDropdown *allergyPicker(QWidget *parent, const QStringList &options, const QStringList &selected,
                                          std::function<void(const QStringList &)> onChange)
{
    // The box's text follows the selection.
    auto holder = std::make_shared<QPointer<AllergyMultiSelectDropdown>>();
    // Runs after each toggle, with the new selection. The holder is filled once the picker is
    // built; until then, or after the picker is gone, just the owner's callback runs.
    const auto changed = [holder, onChange](const QStringList &names) {
        const QString text = allergyHint(names);
        if (*holder)
            (*holder)->setHint(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
        if (onChange)
            onChange(names);
    };
    const QString hint = allergyHint(selected);
    auto *picker = new AllergyMultiSelectDropdown(selected, options, changed,
                                                  hint.isEmpty() ? std::nullopt : std::optional<QString>(hint), parent);
    picker->setObjectName(QStringLiteral("customer_allergies"));
    *holder = picker;
    return picker;
}

// Returns null when there is no registry or no such controller in it, so callers must test the
// result. Existence is tested before the instance is fetched.
AllergiesController *allergies()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AllergiesController>())
        return nullptr;
    return &Registry::instance().get<AllergiesController>();
}

// Lets the user choose an image, then reports its path and shows it in the field. Without a choice
// nothing changes. Just the owner is watched during the wait, so the field must live as long as
// the owner.
QCoro::Task<void> pickPhotoInto(QWidget *owner, ImagePickerField *field, std::function<void(QString)> onPicked)
{
    QPointer<QWidget> self(owner);
    const std::optional<QString> file = co_await PickerHelper::pickImage(ImageSource::gallery);
    if (!self || !file)
        co_return;
    onPicked(*file);
    field->setFile(file);
}

QCoro::Task<void> pickDateInto(QWidget *owner, MyTextField *field, QDate start, std::optional<QDate> last,
                               std::function<void(QDate)> onPicked)
{
    QPointer<QWidget> self(owner);
    // The calendar calls this with the chosen day, possibly after the owner has gone, hence the
    // test. setText then makes a standing message under the field be checked again against the new
    // date.
    const std::function<void(QDate)> fill = [self, field, onPicked](QDate picked) {
        if (!self)
            return;
        onPicked(picked);
        field->setText(formatDdMmYyyy(picked));
    };
    co_await PickerHelper::showCustomCalendarDialog(owner, start, fill, last);
}

// Reads the whole file into memory and returns it as Base64 text, about a third longer: 3 bytes
// become 4 characters. A file that cannot be opened throws, so the caller needs a catch.
QString base64OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    return QString::fromLatin1(file.readAll().toBase64());
}

// Measures the window, not the widget. openDialog uses the same bound of 1200 for the width of its
// layer, so a change here belongs there too.
bool isDesktop(const QWidget *w) { return w->window()->width() >= 1200; }

// Returns one of two unrelated widget types under the same object name; setButtonsBusy tells them
// apart by type. The save is passed as a coroutine, the cancel as a plain callback.
QWidget *actionButtons(QWidget *parent, bool desktop, bool busy, std::function<QCoro::Task<void>()> onSave,
                       std::function<void()> onCancel)
{
    QWidget *buttons = nullptr;
    if (desktop) {
        FormSmallActionsBtns::Args args;
        args.onSaveTask = std::move(onSave);
        args.onCancel = std::move(onCancel);
        args.isLoading = busy;
        buttons = new FormSmallActionsBtns(args, parent);
    } else {
        FormActionButtons::Args args;
        args.onPrimaryTask = std::move(onSave);
        args.onCancel = std::move(onCancel);
        args.primaryLabel = tx(u"حفظ", u"Save", u"Kaydet");
        args.cancelLabel = tx(u"إلغاء", u"Cancel", u"İptal");
        args.busy = busy;
        buttons = new FormActionButtons(args, parent);
    }
    buttons->setObjectName(QStringLiteral("customer_form_buttons"));
    return buttons;
}

// A null pointer or a widget of another type is ignored, because both casts then give null.
void setButtonsBusy(QWidget *buttons, bool busy)
{
    if (auto *small = qobject_cast<FormSmallActionsBtns *>(buttons))
        small->setLoading(busy);
    else if (auto *wide = qobject_cast<FormActionButtons *>(buttons))
        wide->setBusy(busy);
}

QWidget *titleRow(QWidget *parent, const QString &title, std::function<void()> onClose)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 8);
    auto *label = new QLabel(title, row);
    label->setObjectName(QStringLiteral("customer_form_title"));
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(18);
    label->setFont(f);
    h->addWidget(label, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), row);
    close->setObjectName(QStringLiteral("customer_form_close"));
    close->setFlat(true);
    close->setFixedSize(32, 32);
    // onClose is called without a test, so it must not be empty.
    QObject::connect(close, &QPushButton::clicked, row, [onClose] { onClose(); });
    h->addWidget(close);
    return row;
}

// Wraps the form in a rounded card and finishes with the result of the modal layer. The form is
// moved into the card, so its earlier parent no longer owns it.
QCoro::Task<QVariant> openDialog(QWidget *context, QWidget *form, bool exactWidth)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("customer_form_card"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    const QColor bg = ColorsManager::white();
    card->setStyleSheet(QStringLiteral("#customer_form_card { background: %1; border-radius: 16px; }").arg(bg.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    form->setParent(card);
    column->addWidget(form);
    ModalLayer::Options options;
    options.maxWidth = 600;
    // A tap on the barrier does not close the dialog, so typed input is not lost by a stray tap.
    options.barrierDismissible = false;
    // The sizes depend on the layer, so they are worked out here from its current size. With
    // exactWidth, a layer of 800 by 1000 gives width 800 and maximum height 900; one 1400 wide
    // gives width 600.
    options.adjust = [exactWidth](const QWidget *layer, ModalLayer::Options &o) {
        o.maxHeight = int(layer->height() * 0.9);
        if (exactWidth && layer->width() >= 1200)
            o.width = 600;
        else if (exactWidth)
            o.width = layer->width();
    };
    co_return co_await ModalLayer::open(context, card, options);
}

// Creates the holder and its layout before the first rebuild, which adds the buttons to them. The
// owner places holder() in its own layout.
Footer::Footer(QWidget *form, std::function<QCoro::Task<void>()> onSave) : form_(form), onSave_(std::move(onSave))
{
    holder_ = new QWidget(form);
    slot_ = new QVBoxLayout(holder_);
    slot_->setContentsMargins(0, 8, 0, 0);
    rebuild();
}

void Footer::rebuild()
{
    // The old buttons are deleted later rather than at once, as a save started from them may still
    // be running.
    if (buttons_)
        buttons_->deleteLater();
    QWidget *form = form_;
    // The new set takes over busy_, so a swap during a save does not unlock it. Cancel does
    // nothing while busy. The callback captures this Footer, which must therefore live as long as
    // the buttons can be tapped.
    buttons_ = actionButtons(holder_, desktop_, busy_, onSave_, [this, form] {
        if (!busy_)
            ModalLayer::close(form);
    });
    slot_->addWidget(buttons_);
}

void Footer::setBusy(bool busy)
{
    // Stored as well as passed on, so that a later rebuild starts in the same state.
    busy_ = busy;
    setButtonsBusy(buttons_, busy);
}

// Rebuilds just when the window crosses 1200: going from 1300 to 1100 swaps the buttons and
// returns true, going on to 900 returns false. This makes it cheap enough to call on every resize.
bool Footer::followWidth()
{
    const bool desktop = isDesktop(form_);
    if (desktop == desktop_)
        return false;
    desktop_ = desktop;
    rebuild();
    return true;
}

} // namespace CustomerForm
