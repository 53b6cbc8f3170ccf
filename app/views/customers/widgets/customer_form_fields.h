#pragma once

#include "core/widgets/my_text_field.h"

#include <QCoroTask>
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class AllergiesController;
class AllergyMultiSelectDropdown;
class CustomOneSelectDropdown;
class ImagePickerField;
class QBoxLayout;
class QLabel;
class QVBoxLayout;

// The pieces the add and edit customer dialogs share: labelled fields with their message under
// them, the type drop-down, the allergy picker and the dialog frame.
namespace CustomerForm {

// A caption above a field and, under it, the field's message once the user has typed in it.
struct Field {
    QWidget *block = nullptr;
    MyTextField *input = nullptr;
    QLabel *caption = nullptr;
    QLabel *message = nullptr;
};
Field field(QWidget *parent, const QString &objectName, MyTextField::Args args,
            std::function<std::optional<QString>(const QString &)> validator = {});
// The person fields both dialogs build alike; the edit dialog fills them from the stored person
// and adds its own checks.
QString nameRequired();
// "customer_name", required.
Field nameField(QWidget *parent);
// "customer_id_number".
Field idNumberField(QWidget *parent, std::function<std::optional<QString>(const QString &)> validator = {});
// "customer_dob": a "DD/MM/YYYY" field whose calendar icon runs onCalendar.
Field birthDateField(QWidget *parent, std::function<void()> onCalendar);
// Why a birth date typed or picked cannot be saved: a text that reads as no day, or a day after
// today; none for an empty field.
std::optional<QString> birthDateRefusal(const QString &text);
// "customer_address".
Field addressField(QWidget *parent);
// "customer_photo": onPick picks a file; removing clears the field and runs onRemoved.
ImagePickerField *photoField(QWidget *parent, std::function<void()> onPick, std::function<void()> onRemoved);
// A caption above any control.
QWidget *labeled(QWidget *parent, const QString &caption, QWidget *control);
// Two blocks side by side on desktop windows, one under the other otherwise.
QWidget *pair(QWidget *parent, QWidget *first, QWidget *second, bool sideBySide);

// The three types offered, by their labels in the UI language: Personal, Insurance Company,
// Organization; a chosen label gives its key.
CustomOneSelectDropdown *typeDropdown(QWidget *parent, const QString &currentKey, std::function<void(const QString &key)> onKey);
QString typeKeyOfLabel(const QString &label);

// The allergy picker over the loaded names; the text shows the selection joined by ", ".
AllergyMultiSelectDropdown *allergyPicker(QWidget *parent, const QStringList &options, const QStringList &selected,
                                          std::function<void(const QStringList &)> onChange);
QString allergyHint(const QStringList &selected);
AllergiesController *allergies();

// Picks an image for the photo field; onPicked runs only while owner is still shown.
QCoro::Task<void> pickPhotoInto(QWidget *owner, ImagePickerField *field, std::function<void(QString)> onPicked);
// The calendar on start (days after last cannot be picked); a picked day fills the field as
// "dd/MM/yyyy" and goes to onPicked.
QCoro::Task<void> pickDateInto(QWidget *owner, MyTextField *field, QDate start, std::optional<QDate> last,
                               std::function<void(QDate)> onPicked);

// The file's bytes as Base64 text; throws when it cannot be read.
QString base64OfFile(const QString &path);

// Opens a form in a dialog at most 600 wide (or exactly, when exactWidth) and 90 % of the window
// high; gives what the form closes with.
QCoro::Task<QVariant> openDialog(QWidget *context, QWidget *form, bool exactWidth);
// The dialog's title row with its close control.
QWidget *titleRow(QWidget *parent, const QString &title, std::function<void()> onClose);

bool isDesktop(const QWidget *w);

// The Save and Cancel controls: a compact pair at the end on desktop windows, a full-width pair
// otherwise. While busy Save shows a spinner and neither reacts; Save is held from its first click until
// the save ends, and stays held while the dialog closes.
QWidget *actionButtons(QWidget *parent, bool desktop, bool busy, std::function<QCoro::Task<void>()> onSave,
                       std::function<void()> onCancel);
void setButtonsBusy(QWidget *buttons, bool busy);

// The dialogs' footer: the buttons above, built again when the window crosses the desktop width.
class Footer {
public:
    Footer(QWidget *form, std::function<QCoro::Task<void>()> onSave);
    QWidget *holder() const { return holder_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // True when the width class changed (the buttons are then built again).
    bool followWidth();
    bool isDesktopLayout() const { return desktop_; }

private:
    void rebuild();

    QWidget *form_;
    std::function<QCoro::Task<void>()> onSave_;
    QWidget *holder_ = nullptr;
    QVBoxLayout *slot_ = nullptr;
    QWidget *buttons_ = nullptr;
    bool busy_ = false;
    bool desktop_ = false;
};

} // namespace CustomerForm
