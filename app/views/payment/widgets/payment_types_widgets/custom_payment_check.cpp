/*
 * Assembles the cheque form on top of the shared section base and adds what cash lacks: a bank
 * picker, a due date and an image. Text travels through the form's line edits, while the picked
 * bank id and the image path go out through the callbacks in Args. The date and the image are also
 * kept here, so they can be read back without parsing a field. The calendar dialog and the image
 * picker run as detached coroutines, which therefore check that the section still exists before
 * touching it.
 */
#include "views/payment/widgets/payment_types_widgets/custom_payment_check.h"

#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/overlay_text_field.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"

#include <QLineEdit>
#include <QPointer>

std::function<QCoro::Task<std::optional<QString>>()> &CustomCheckSection::imagePicker()
{
    // One function object serves the whole process and is returned by reference, so assigning to
    // the result swaps the picker for the sections that ask afterwards.
    static std::function<QCoro::Task<std::optional<QString>>()> picker = [] { return PickerHelper::pickImage(); };
    return picker;
}

// The base is initialised before args_, so it reads the line edits before the move empties args.
// The due date starts at the current moment, but the form's date text is not filled from it: that
// text changes when a day is picked.
CustomCheckSection::CustomCheckSection(Args args, QWidget *parent)
    : PaymentSectionBase(args.checkAmount, args.discount, args.currentBalance, args.remaining, parent),
      args_(std::move(args)), dueDate_(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("checkSection"));
    QWidget *balance = balanceField(args_.currentBalance);
    QWidget *number = textField(args_.checkNumber, tx(u"رقم الشيك", u"Check Number", u"Çek Numarası"),
                                tx(u"رقم الشيك", u"Check Number", u"Çek Numarası"), true, "checkNumberField");
    QWidget *holder = textField(args_.holderName,
                                tx(u"اسم حامل الشيك (اختياري)", u"Check Holder Name (Optional)", u"Çek Sahibi Adı (İsteğe Bağlı)"),
                                tx(u"اسم حامل الشيك", u"Check Holder Name", u"Çek Sahibi Adı"), false, "holderNameField");
    QWidget *amount = moneyField(args_.checkAmount, tx(u"مبلغ الشيك", u"Check Amount", u"Çek Tutarı"),
                                 tx(u"مبلغ الشيك", u"Check Amount", u"Çek Tutarı"), "amountField");
    // A pick without an organization bank id is reported as an empty string, so the form hears
    // about it too and no earlier id lingers there.
    picker_ = new BankDropdownField(
        args_.bankName, tx(u"البنك المسحوب منه", u"Bank Drawn From", u"Çekin Çekildiği Banka"), tx(u"بنكي", u"Bank", u"Banka"),
        [this](const BankPick &pick) {
            if (args_.onBankPicked)
                args_.onBankPicked(pick.organizationBankId.value_or(QString()));
        },
        this);

    QWidget *date = nullptr;
    // The kind of date field is settled once, from the parent. A later resize moves the widgets
    // between rows but keeps this choice.
    if (Responsive::isDesktop(parent)) {
        overlayDate_ = new OverlayTextField(
            tx(u"تاريخ الإنتهاء", u"Expiration Date", u"Son Kullanma Tarihi"), tx(u"يوم / شهر / سنة", u"dd/mm/yyyy", u"gg/aa/yyyy"),
            [this](std::function<void()> close, std::function<void(const QString &)> select) -> QWidget * {
                CustomCalenderWidget::Args a;
                a.selectedDate = dueDate_.date();
                a.focusedDate = dueDate_.date();
                a.isEmbedded = true;
                // The first call stores the day and writes the form's text, the second gives the
                // overlay the same text, and the popup closes last. The second date of the
                // calendar's answer is not used.
                a.onSave = [this, select, close](QDate day, QDate) {
                    _onDatePicked(day);
                    select(formatDdMmYyyy(day));
                    close();
                };
                a.onClose = close;
                return new CustomCalenderWidget(a);
            },
            340, 420, QColor(), this);
        bind(overlayDate_->field(), args_.checkDate);
        date = overlayDate_;
    } else {
        LabeledTextField::Args a;
        a.label = tx(u"تاريخ الشيك (استحقاق)", u"Check Date (Due)", u"Çek Tarihi (Vade)");
        a.hint = QStringLiteral("DD/MM/YYYY");
        a.isDate = true;
        a.suffixIcon = QStringLiteral("calendar");
        // A tap on the field and a tap on its icon open the same calendar.
        a.onTap = [this] { startDetached(_openCalendar()); };
        a.onSuffixIconTap = a.onTap;
        auto *field = new LabeledTextField(a, this);
        bind(field->field(), args_.checkDate);
        date = field;
    }
    date->setObjectName(QStringLiteral("checkDateField"));

    imageField_ = new CustomImageSection(
        std::nullopt, [this] { startDetached(_pickImage()); }, [this] { _removeImage(); },
        tx(u"صورة الشيك (اختياري)", u"Check Image (Optional)", u"Çek Resmi (İsteğe Bağlı)"), QColor(), this);
    imageField_->setObjectName(QStringLiteral("checkImageField"));

    QWidget *off = moneyField(args_.discount, tx(u"الخصم", u"Discount", u"İndirim"), QStringLiteral("0.00"), "discountField");
    QWidget *rest = remainingField(args_.remaining);
    QWidget *note = notesField(args_.notes);
    Rows rows;
    rows.narrow = {{balance, number}, {holder, amount}, {picker_, date}, {imageField_}, {off, rest}, {note}};
    // A single widget in a wide row, such as the amount, takes one of the three columns; the same
    // image field that shares a wide row fills a narrow row alone.
    rows.wide = {{balance, number, holder}, {amount}, {picker_, date, imageField_}, {off}, {rest}, {note}};
    rows.fullWidth = {note};
    setRows(rows);
}

void CustomCheckSection::_onDatePicked(QDate day)
{
    // An invalid day leaves both the stored date and the form's text as they were.
    if (!day.isValid())
        return;
    // Replaces the day and keeps the time of day set at construction, so compare due dates by
    // their date part.
    dueDate_ = QDateTime(day, dueDate_.time());
    if (args_.checkDate)
        args_.checkDate->setText(formatDdMmYyyy(day));
}

QCoro::Task<void> CustomCheckSection::_openCalendar()
{
    // The section can be destroyed while the dialog is open, so the callback holds a guarded
    // pointer and drops the pick in that case.
    QPointer<CustomCheckSection> self(this);
    const std::function<void(QDate)> onPicked = [self](QDate day) {
        if (self)
            self->_onDatePicked(day);
    };
    co_await PickerHelper::showCustomCalendarDialog(this, dueDate_.date(), onPicked);
}

QCoro::Task<void> CustomCheckSection::_pickImage()
{
    QPointer<CustomCheckSection> self(this);
    const std::optional<QString> file = co_await imagePicker()();
    // After the wait the section may be gone, and an empty answer means no file was chosen; then
    // the earlier image stays.
    if (!self || !file)
        co_return;
    // The state and the preview are updated before the callback, so a listener that calls image()
    // already sees the new file.
    image_ = file;
    imageField_->setFile(file);
    if (args_.onImageChanged)
        args_.onImageChanged(file);
}

void CustomCheckSection::_removeImage()
{
    // Same order as after a pick; the empty optional tells the form to drop its image.
    image_.reset();
    imageField_->setFile(std::nullopt);
    if (args_.onImageChanged)
        args_.onImageChanged(std::nullopt);
}
