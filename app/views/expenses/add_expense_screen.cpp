/*
 * Builds the form that adds an expense or edits an existing one, and sends it to the expenses
 * controller. The constructor takes over the edited values first, then builds the widgets, then
 * loads the wallets once the event loop runs. Choices of name, type, payment method and wallet are
 * kept in members; the setters change them and end in _refreshVisibility, which derives from them
 * what is shown. Saving reads those members together with the text fields, stops at the first
 * failed check, and closes the sheet only when the controller reports success. Coroutines here
 * guard the screen with a QPointer, because it can be closed while they wait.
 */
#include "views/expenses/add_expense_screen.h"

#include "controllers/money/expenses_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/business_math.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/label_tables.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/form_action_buttons.h"
#include "core/widgets/form_small_actions_btns.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/overlay_text_field.h"
#include "views/expenses/expense_widgets.h"
#include "views/payment/widgets/bank_required_dialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Besides being shown, this label marks the free-text choice: nameChoice_ is compared with it to
// show the custom name field and to decide which name is saved, so it has to equal the matching
// entry of the name list.
QString otherName() { return tx(u"أخرى", u"Other", u"Diğer"); }
QString selectExpense() { return tx(u"اختر المصروف", u"Select expense", u"Gider seç"); }
QString chooseType() { return tx(u"اختر النوع", u"Choose type", u"Tür seçin"); }
QString dailyLabel() { return tx(u"يومي", u"Daily", u"Günlük"); }
QString methodCash() { return tx(u"نقداً", u"Cash", u"Nakit"); }
QString methodBank() { return tx(u"بنكي", u"Bank", u"Banka"); }
QString isRequired() { return tx(u"مطلوب", u"is required", u"gerekli"); }
QString dateHint() { return tx(u"يوم / شهر / سنة", u"dd/mm/yyyy", u"gg/aa/yyyy"); }

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A bold label over a drop-down of the items showing the value (or the hint while it is empty).
QWidget *labelledDropdown(const QString &label, const QStringList &items, const QString &value, const QString &hint, const QString &name,
                          std::function<void(const QString &)> onChanged, CustomOneSelectDropdown **out, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(boldLabel(label, box));
    CustomOneSelectDropdown::Options options;
    options.hint = hint;
    *out = new CustomOneSelectDropdown(std::move(onChanged), items, value.isEmpty() ? std::nullopt : std::optional<QString>(value), options,
                                       box);
    (*out)->setObjectName(name);
    // The caller's pointer is filled only after the drop-down has been constructed, which is why
    // the setters test their drop-down pointer before using it.
    column->addWidget(*out);
    return box;
}

// 250 → "250", 12.5 → "12.5".
QString amountText(double total)
{
    // Below 9.0e15 a double still holds each whole number exactly and the cast to qint64 cannot
    // overflow. Other values go through 15 significant digits, which hides binary rounding: 0.1 +
    // 0.2 reads "0.3".
    if (std::isfinite(total) && total == std::floor(total) && std::fabs(total) < 9.0e15)
        return QString::number(static_cast<qint64>(total));
    return QString::number(total, 'g', 15);
}

// The day the selected pharmacy was created, as its stored role tells it; none when it does not.
std::optional<QDate> pharmacyCreatedOn()
{
    // A missing organization or date needs no test of its own: an absent key gives an invalid
    // QVariant, which turns into an empty map and then an empty string, and so ends as none.
    // _saveExpense then skips its check against this day.
    const QVariant organization = selectedRoleFromCache().value(QStringLiteral("organization"));
    const QString created = organization.toMap().value(QStringLiteral("created_at")).toString().trimmed();
    const std::optional<QDateTime> at = created.isEmpty() ? std::nullopt : tryParseAnyDate(created);
    return at ? std::optional<QDate>(at->date()) : std::nullopt;
}

// The text is taken by value because a coroutine keeps its own copy of such a parameter while it
// is suspended; a reference to a caller's temporary could dangle.
QCoro::Task<void> warn(QWidget *context, QString text)
{
    co_await AppSnackBar::danger(QStringLiteral("⚠️ ") + text, std::nullopt, context);
}
} // namespace

PaidFromField::PaidFromField(QString label, std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("PaidFromField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(boldLabel(label, this));
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("paidFromBox"));
    box_->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(box_);
    row->setContentsMargins(12, 10, 12, 10);
    value_ = new QLabel(box_);
    value_->setObjectName(QStringLiteral("paidFromValue"));
    row->addWidget(value_, 1);
    row->addWidget(new QLabel(QStringLiteral("▾"), box_));
    column->addWidget(box_);
    setCursor(Qt::PointingHandCursor);
    // Starts in the loading state, so taps are ignored until the owner reports that the wallets
    // have been loaded.
    setState(std::nullopt, true);
}

// Loading wins over a label: the dots stay even if a wallet is already known. After that a label
// gets the plain grey border, and no label gets a dash with a red border, which marks a choice
// that is still needed. The flag is also what mouseReleaseEvent tests.
void PaidFromField::setState(std::optional<QString> chosenLabel, bool loading)
{
    loading_ = loading;
    const QString grey = ColorsManager::grayLight500().name();
    if (loading) {
        value_->setText(QStringLiteral("..."));
        value_->setStyleSheet(QString());
        // The selector names the box by its object name, so the border does not spread to the
        // labels inside it.
        box_->setStyleSheet(QStringLiteral("QWidget#paidFromBox{border:1px solid %1;border-radius:10px;}").arg(grey));
    } else if (chosenLabel) {
        value_->setText(*chosenLabel);
        value_->setStyleSheet(QString());
        box_->setStyleSheet(QStringLiteral("QWidget#paidFromBox{border:1px solid %1;border-radius:10px;}").arg(grey));
    } else {
        value_->setText(QStringLiteral("—"));
        value_->setStyleSheet(QStringLiteral("color:%1;").arg(grey));
        box_->setStyleSheet(QStringLiteral("QWidget#paidFromBox{border:1px solid rgba(247,85,85,0.55);border-radius:10px;}"));
    }
}

QString PaidFromField::shownText() const
{
    return value_->text();
}

void PaidFromField::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap counts on release and only inside the widget, so dragging off before letting go
    // cancels it.
    if (!loading_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
    QWidget::mouseReleaseEvent(event);
}

AddExpenseScreen::AddExpenseScreen(std::optional<ExpenseModel> expense, bool wide, QWidget *parent)
    : QWidget(parent), expense_(std::move(expense)), wide_(wide), calendarDate_(Clock::now().date())
{
    setObjectName(QStringLiteral("AddExpenseScreen"));
    // The order matters: _prefill supplies the stored name and wallet, _initTypeAndName turns them
    // into drop-down choices, and _build reads the results as the first values of its widgets.
    if (_isEditing())
        _prefill();
    _initTypeAndName();
    _build();
    // The wallet options come after the first frame.
    QTimer::singleShot(0, this, [this] { startDetached(_hydrateWallets(), this); });
}

// The date fields hold this form, for example "2024-03-05", and tryParseAnyDate reads it back for
// the hint and the save.
QString AddExpenseScreen::_formatYmd(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString AddExpenseScreen::_cashLabel() const
{
    return tx(u"كاش", u"Cash", u"Nakit");
}

// Needs expense_ to be set. An expense with no wallet counts as cash. Any other wallet id means
// bank, and its label stays empty here because only the id is stored with the expense;
// _hydrateWallets looks the label up later.
void AddExpenseScreen::_prefill()
{
    const ExpenseModel &e = *expense_;
    walletId_ = e.walletId.value_or(QStringLiteral("cash"));
    paymentMethod_ = (!e.walletId || *e.walletId == QLatin1String("cash")) ? QStringLiteral("cash") : QStringLiteral("bank");
    if (paymentMethod_ == QLatin1String("cash"))
        walletLabel_ = _cashLabel();
    storedImage_ = e.image;
    nameChoice_ = e.name;
}

void AddExpenseScreen::_initTypeAndName()
{
    // The flags let each part be set up once, so a further call would not overwrite what the user
    // has chosen since. type_ holds the displayed label, not the stored key; _saveExpense converts
    // it back.
    if (!typeReady_) {
        typeReady_ = true;
        type_ = _isEditing() ? expenseTypeFromDbKey(expense_->type, ExpenseViews::l10n()) : dailyLabel();
    }
    if (!nameReady_ && _isEditing()) {
        nameReady_ = true;
        // A stored name outside the list was typed by hand. "Generator fuel", say, moves to
        // pendingCustomName_ for the text field, and the drop-down shows the "Other" choice
        // instead.
        if (!nameChoice_.isEmpty() && !expenseName(ExpenseViews::l10n()).contains(nameChoice_)) {
            pendingCustomName_ = nameChoice_;
            nameChoice_ = otherName();
        }
    }
}

// Makes a date field in one of two forms and hands its line edit back through out, so the rest of
// the screen reads both forms alike. Wide uses an overlay with an embedded calendar; narrow uses a
// labelled field whose calendar is opened by eventFilter. The required flag bears only on the
// narrow form, where it adds the validator.
QWidget *AddExpenseScreen::_dateField(const QString &name, const QString &label, bool required, QLineEdit **out)
{
    if (wide_) {
        auto *field = new OverlayTextField(
            label, dateHint(),
            [this](std::function<void()> close, std::function<void(const QString &)> select) -> QWidget * {
                CustomCalenderWidget::Args a;
                a.selectedDate = calendarDate_;
                a.focusedDate = calendarDate_;
                a.isEmbedded = true;
                a.onSave = [this, select](QDate day, QDate) {
                    // calendarDate_ is shared by the due, from and to fields, so the next calendar
                    // opens on the day picked last, whichever field that was for.
                    calendarDate_ = day;
                    select(_formatYmd(day));
                };
                a.onClose = close;
                return new CustomCalenderWidget(a);
            },
            340, 420, QColor(), this);
        field->setObjectName(name);
        *out = field->field();
        return field;
    }
    LabeledTextField::Args a;
    a.label = label;
    a.hint = dateHint();
    a.isDate = true;
    a.suffixIcon = QStringLiteral("calendar");
    if (required)
        a.validator = [](const QString &text) -> std::optional<QString> {
            if (text.trimmed().isEmpty())
                return tx(u"التاريخ مطلوب", u"Date is required", u"Tarih gerekli");
            return std::nullopt;
        };
    auto *field = new LabeledTextField(a, this);
    field->setObjectName(name);
    QLineEdit *edit = field->field();
    a.onTap = nullptr;
    // A tap opens the calendar dialog on the calendar date.
    field->field()->installEventFilter(this);
    // eventFilter recognises the date fields by this property, so installing the filter alone
    // would not open a calendar.
    edit->setProperty("opensCalendar", true);
    *out = edit;
    return field;
}

// Creates the widgets from top to bottom, fills in the edited expense's texts and only then calls
// _refreshVisibility, which uses widgets from several of these sections without testing them for
// null.
void AddExpenseScreen::_build()
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto *title = boldLabel(_isEditing() ? tx(u"تعديل المصروف", u"Edit expense", u"Gideri düzenle")
                                         : tx(u"اضافة مصروف جديد", u"Add New Expense", u"Yeni Gider Ekle"),
                            this);
    title->setObjectName(QStringLiteral("addExpenseTitle"));
    QFont tf = title->font();
    tf.setPixelSize(18);
    title->setFont(tf);
    column->addWidget(title);

    // Between the title and the buttons, the part that scrolls when the window is too low for all of
    // the form: Save and Cancel stay in sight under it.
    auto *body = new QWidget;
    auto *middle = new QVBoxLayout(body);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(12);

    // Name and type.
    QWidget *nameBox = labelledDropdown(tx(u"اسم المصروف", u"Expense Name", u"Gider Adı"), expenseName(ExpenseViews::l10n()), nameChoice_,
                                        selectExpense(), QStringLiteral("expenseNameDropdown"),
                                        [this](const QString &v) { setNameChoice(v); }, &nameDropdown_, this);
    QWidget *typeBox = labelledDropdown(tx(u"النوع", u"Type", u"Tür"), optionsTypes(ExpenseViews::l10n()), type_,
                                        wide_ ? dailyLabel() : chooseType(), QStringLiteral("expenseTypeDropdown"),
                                        [this](const QString &v) { setType(v); }, &typeDropdown_, this);
    // The chosen name and type stay chosen through a switch of language, read in the new one.
    nameDropdown_->setOnTurned([this](const QString &v) { setNameChoice(v); });
    typeDropdown_->setOnTurned([this](const QString &v) { setType(v); });
    auto *nameTypeRow = new QBoxLayout(wide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    nameTypeRow->addWidget(nameBox, 1);
    nameTypeRow->addWidget(typeBox, 1);
    middle->addLayout(nameTypeRow);

    LabeledTextField::Args customArgs;
    customArgs.label = tx(u"اسم المصروف", u"Expense Name", u"Gider Adı");
    customArgs.hint = tx(u"اكتب اسم المصروف", u"Type the expense name", u"Gider adını yazın");
    customName_ = new LabeledTextField(customArgs, this);
    customName_->setObjectName(QStringLiteral("expenseCustomName"));
    customName_->field()->setText(pendingCustomName_);
    middle->addWidget(customName_);

    // The accrual window.
    windowRow_ = new QWidget(this);
    auto *windowLayout = new QBoxLayout(wide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, windowRow_);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(_dateField(QStringLiteral("expenseFromDate"), tx(u"من تاريخ", u"From Date", u"Başlangıç Tarihi"), false, &from_), 1);
    windowLayout->addWidget(_dateField(QStringLiteral("expenseToDate"), tx(u"إلى تاريخ", u"To Date", u"Bitiş Tarihi"), false, &to_), 1);
    middle->addWidget(windowRow_);

    // Due date and amount.
    QWidget *dueField = _dateField(QStringLiteral("expenseDueDate"), tx(u"تاريخ الاستحقاق", u"Due date", u"Son ödeme tarihi"), !wide_, &due_);
    // The cast holds because _dateField returns a LabeledTextField whenever wide_ is false. The
    // pointer is kept so that _saveExpense can run the required-date validator.
    if (!wide_)
        narrowDue_ = static_cast<LabeledTextField *>(dueField);
    LabeledTextField::Args amountArgs;
    amountArgs.label = tx(u"المبلغ", u"Amount", u"Tutar");
    amountArgs.hint = QStringLiteral("0");
    amountArgs.keyboardType = TextKeyboard::decimal;
    amountArgs.suffixText = CurrencyHelper::suffixText().value_or(QString());
    auto *amountField = new LabeledTextField(amountArgs, this);
    amountField->setObjectName(QStringLiteral("expenseAmount"));
    amount_ = amountField->field();
    auto *dueAmountRow = new QBoxLayout(wide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    dueAmountRow->addWidget(dueField, 1);
    dueAmountRow->addWidget(amountField, 1);
    middle->addLayout(dueAmountRow);
    // Typing or picking a due date updates the deferred hint at once. No text may be put into due_
    // before the rest of the form is built: the slot reaches paidFrom_ and deferredHint_, which
    // are created further down.
    connect(due_, &QLineEdit::textChanged, this, [this] { _refreshVisibility(); });

    // Payment method and paid-from.
    middle->addWidget(boldLabel(tx(u"طريقة الدفع", u"Payment Method", u"Ödeme Yöntemi"), this));
    CustomOneSelectDropdown::Options methodOptions;
    methodDropdown_ = new CustomOneSelectDropdown([this](const QString &v) { setPaymentMethod(v); }, QStringList{methodCash(), methodBank()},
                                                  paymentMethod_ == QLatin1String("bank") ? methodBank() : methodCash(), methodOptions, this);
    methodDropdown_->setObjectName(QStringLiteral("expenseMethodDropdown"));
    middle->addWidget(methodDropdown_);
    paidFrom_ = new PaidFromField(methodBank(), [this] { startDetached(_openWalletPicker(), this); }, this);
    middle->addWidget(paidFrom_);
    deferredHint_ = new QLabel(this);
    deferredHint_->setObjectName(QStringLiteral("expenseDeferredHint"));
    deferredHint_->setStyleSheet(QStringLiteral("QLabel{color:#0277BF;background:rgba(2,119,191,0.08);border-radius:8px;padding:8px;}"));
    middle->addWidget(deferredHint_);

    ImagePickerField::Args imageArgs;
    imageArgs.label = tx(u"صورة المصروف", u"Expense Image", u"Gider Resmi");
    imageArgs.onPick = [this] {
        QPointer<AddExpenseScreen> self(this);
        QCoro::connect(PickerHelper::pickImage(), this, [self](std::optional<QString> file) {
            // An empty result leaves the earlier picture in place; clearing it is left to
            // onRemove. The guard covers a screen closed while the picker was open.
            if (self && file)
                self->setPickedImage(file);
        });
    };
    imageArgs.onRemove = [this] { setPickedImage(std::nullopt); };
    image_ = new ImagePickerField(imageArgs, this);
    image_->setObjectName(QStringLiteral("expenseImage"));
    middle->addWidget(image_);

    middle->addWidget(boldLabel(tx(u"الوصف", u"Description", u"Açıklama"), this));
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("expenseDescription"));
    // The height follows the font: with a line spacing of 16 px, wide gets 14 * 16 + 12 = 236 px
    // and narrow gets 8 * 16 + 12 = 140 px.
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * (wide_ ? 14 : 8) + 12);
    middle->addWidget(description_);

    auto *bodyScroll = new SheetScrollArea(body, this);
    bodyScroll->setObjectName(QStringLiteral("addExpenseBody"));
    // The stretch gives the scrolling part all the spare height, so the title and the buttons keep
    // their own size.
    column->addWidget(bodyScroll, 1);
    CustomAlertMixin::keepWhole(this, bodyScroll);

    const QString save = tx(u"حفظ", u"Save", u"Kaydet");
    const QString cancel = tx(u"إلغاء", u"Cancel", u"İptal");
    if (wide_) {
        FormSmallActionsBtns::Args a;
        a.onSaveTask = [this] { return _saveExpense(); };
        a.onCancel = [this] { ModalLayer::close(this); };
        wideActions_ = new FormSmallActionsBtns(a, this);
        wideActions_->setObjectName(QStringLiteral("expenseWideActions"));
        column->addWidget(wideActions_);
    } else {
        FormActionButtons::Args a;
        a.onPrimaryTask = [this] { return _saveExpense(); };
        a.onCancel = [this] { ModalLayer::close(this); };
        a.primaryLabel = save;
        a.cancelLabel = cancel;
        narrowActions_ = new FormActionButtons(a, this);
        narrowActions_->setObjectName(QStringLiteral("expenseNarrowActions"));
        column->addWidget(narrowActions_);
    }

    // Pre-fill of the edited expense's texts.
    if (_isEditing()) {
        const ExpenseModel &e = *expense_;
        amount_->setText(amountText(e.total));
        description_->setPlainText(e.description.value_or(QString()));
        // An expense stored without a due date shows its start date instead, and the calendar then
        // opens on that day rather than on today.
        const std::optional<QDateTime> due = e.dueDate ? e.dueDate : e.fromDate;
        if (due) {
            due_->setText(_formatYmd(due->date()));
            calendarDate_ = due->date();
        }
        if (e.fromDate)
            from_->setText(_formatYmd(e.fromDate->date()));
        if (e.toDate)
            to_->setText(_formatYmd(e.toDate->date()));
    }
    // Needed for a new expense too: no text is set for one, so nothing else would hide the custom
    // name, date window and bank fields that do not apply yet.
    _refreshVisibility();
}

bool AddExpenseScreen::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && edit->property("opensCalendar").toBool() && event->type() == QEvent::MouseButtonRelease) {
        // The dialog outlives this call, and the screen or the field may be gone when a day is
        // picked, so both are held weakly and tested before use.
        QPointer<QLineEdit> target(edit);
        QPointer<AddExpenseScreen> self(this);
        startDetached(PickerHelper::showCustomCalendarDialog(this, calendarDate_, [self, target](QDate day) {
                          if (!self || !target)
                              return;
                          self->calendarDate_ = day;
                          target->setText(_formatYmd(day));
                      }),
                      this);
    }
    // The release is passed on after starting the dialog, so the line edit still does its normal
    // handling of the click.
    return QWidget::eventFilter(watched, event);
}

// Sets each conditional part from the current members rather than toggling it, so it can be called
// at any time after _build and any number of times with the same result.
void AddExpenseScreen::_refreshVisibility()
{
    customName_->setVisible(nameChoice_ == otherName());
    windowRow_->setVisible(type_ != dailyLabel());
    paidFrom_->setVisible(paymentMethod_ == QLatin1String("bank"));
    // No wallet id gives the red "none" state. A known id whose label was not found shows the id
    // itself, so the field does not look unchosen.
    paidFrom_->setState(walletId_ ? walletLabel_.value_or(*walletId_) : std::optional<QString>(), walletsLoading_);
    if (const std::optional<QDate> deferred = _deferredHintDate()) {
        deferredHint_->setText(tx(u"سيُخصم من الصندوق بتاريخ", u"Will be deducted from the cashbox on", u"Kasadan şu tarihte düşülecek:") +
                               QLatin1Char(' ') + _formatYmd(*deferred));
        deferredHint_->show();
    } else {
        deferredHint_->hide();
    }
}

std::optional<QDate> AddExpenseScreen::_deferredHintDate() const
{
    const QString text = due_ ? due_->text().trimmed() : QString();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> parsed = tryParseAnyDate(text);
    // Only a day after today counts as deferred. With today being 10 May, a due date of 10 May
    // gives no hint and 11 May does. Text that cannot be read as a date gives none as well, which
    // keeps the hint quiet during typing.
    if (!parsed || parsed->date() <= Clock::now().date())
        return std::nullopt;
    return parsed->date();
}

// Takes the displayed label in the current language; an empty one clears the drop-down. The
// refresh then shows the from and to dates for types other than daily.
void AddExpenseScreen::setType(const QString &label)
{
    type_ = label;
    if (typeDropdown_)
        typeDropdown_->setValue(label.isEmpty() ? std::nullopt : std::optional<QString>(label));
    _refreshVisibility();
}

void AddExpenseScreen::setNameChoice(const QString &name)
{
    nameChoice_ = name;
    if (nameDropdown_)
        nameDropdown_->setValue(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    _refreshVisibility();
}

// Switching to bank drops the wallet, even one picked before, so the user has to choose an account
// and _saveExpense refuses until then. Any label other than the bank one is treated as cash, which
// needs no choice because its wallet id is fixed.
void AddExpenseScreen::setPaymentMethod(const QString &label)
{
    if (label == methodBank()) {
        paymentMethod_ = QStringLiteral("bank");
        walletId_.reset();
        walletLabel_.reset();
    } else {
        paymentMethod_ = QStringLiteral("cash");
        walletId_ = QStringLiteral("cash");
        walletLabel_ = _cashLabel();
    }
    if (methodDropdown_)
        methodDropdown_->setValue(label == methodBank() ? methodBank() : methodCash());
    _refreshVisibility();
}

// None clears the preview and forgets the picked file. It leaves storedImage_ alone, which
// _saveExpense uses when an edited expense has no newly picked file.
void AddExpenseScreen::setPickedImage(std::optional<QString> file)
{
    pickedImage_ = std::move(file);
    if (image_)
        image_->setFile(pickedImage_);
}

QLineEdit *AddExpenseScreen::amountField() const { return amount_; }
QLineEdit *AddExpenseScreen::dueDateField() const { return due_; }
QLineEdit *AddExpenseScreen::fromDateField() const { return from_; }
QLineEdit *AddExpenseScreen::toDateField() const { return to_; }
QLineEdit *AddExpenseScreen::customNameField() const { return customName_->field(); }

// Loads the wallets for the current organization and ends the loading state, which is what makes
// the paid-from field tappable. Without an organization it ends loading with an empty list, and a
// tap then leads to the bank-required dialog.
QCoro::Task<void> AddExpenseScreen::_hydrateWallets()
{
    QPointer<AddExpenseScreen> self(this);
    const std::optional<QString> organizationId = SessionContext::organizationId();
    if (!organizationId || organizationId->isEmpty()) {
        walletsLoading_ = false;
        _refreshVisibility();
        co_return;
    }
    QList<WalletOption> options;
    try {
        options = co_await loadWalletOptions(_cashLabel(), *organizationId);
    } catch (const std::exception &) {
        // A failed load is treated like an empty one: the list falls back to cash alone, so the
        // form stays usable for cash expenses.
        options.clear();
    }
    // Members may be touched only after this test, since the screen can be destroyed during the
    // load.
    if (!self)
        co_return;
    if (options.isEmpty())
        options << WalletOption{QStringLiteral("cash"), std::nullopt, _cashLabel(), QString()};
    walletOptions_ = options;
    // Fills in the label that _prefill left empty for a bank expense: with walletId_ "7", the
    // option whose id is "7" supplies it. The members are read after the wait, so a payment method
    // changed meanwhile is respected and a label already set is kept.
    if (walletId_ && !walletLabel_)
        for (const WalletOption &o : walletOptions_)
            if (o.id == *walletId_)
                walletLabel_ = o.label;
    walletsLoading_ = false;
    _refreshVisibility();
}

QCoro::Task<void> AddExpenseScreen::_openWalletPicker()
{
    QPointer<AddExpenseScreen> self(this);
    QList<WalletOption> choices;
    // Cash has its own entry in the payment method drop-down, so this picker offers bank accounts
    // only. With none left it explains that one is required instead of opening an empty list.
    for (const WalletOption &o : walletOptions_)
        if (!o.isCash())
            choices << o;
    if (choices.isEmpty()) {
        co_await BankRequiredDialog::show(this);
        co_return;
    }
    const std::optional<WalletOption> chosen =
        co_await WalletPickerField::pickFrom(this, choices, walletId_, tx(u"تُدفع من؟", u"Paid from?", u"Nereden ödenecek?"));
    // Closing the picker without a choice keeps the wallet chosen before.
    if (!self || !chosen)
        co_return;
    walletId_ = chosen->id;
    walletLabel_ = chosen->label;
    _refreshVisibility();
}

// Checks the inputs in order and shows one warning at a time, then calls the controller. saving_
// blocks a second save: on the path that reaches the controller nothing is awaited between testing
// the flag and setting it, so two quick taps cannot both get through.
QCoro::Task<void> AddExpenseScreen::_saveExpense()
{
    if (saving_ || InputRule::refuseSave(this))
        co_return;
    QPointer<AddExpenseScreen> self(this);
    if (narrowDue_ && narrowDue_->validate())
        co_return;
    QString name = nameChoice_;
    // With the "Other" choice the typed text becomes the name. It is trimmed first, so a name of
    // spaces alone ends up empty and is refused by the next check.
    if (nameChoice_ == otherName())
        name = customName_->field()->text().trimmed();
    if (nameChoice_.isEmpty() || nameChoice_ == selectExpense() || name.isEmpty()) {
        co_await warn(this, tx(u"اسم المصروف", u"Expense Name", u"Gider Adı") + QLatin1Char(' ') + isRequired());
        co_return;
    }
    if (type_.isEmpty() || type_ == chooseType()) {
        co_await warn(this, tx(u"النوع", u"Type", u"Tür") + QLatin1Char(' ') + isRequired());
        co_return;
    }
    const QString amountText = amount_->text().trimmed();
    const double amount = parseFlexibleDouble(amountText);
    // The finite test is needed beside the comparison, because NaN <= 0 is false and would
    // otherwise pass. Zero and negative amounts are refused with the same message as an empty
    // field.
    if (amountText.isEmpty() || !std::isfinite(amount) || amount <= 0) {
        co_await warn(this, tx(u"المبلغ", u"Amount", u"Tutar") + QLatin1Char(' ') + isRequired());
        co_return;
    }
    // This is reached with bank selected and no account picked yet; cash sets its wallet id by
    // itself.
    if (!walletId_) {
        co_await warn(this, tx(u"اختر من وين دفعت", u"Choose where you paid from", u"Nereden odedigini sec"));
        co_return;
    }
    // From here the type is compared by its stored key, which does not change with the display
    // language as the label does.
    const QString typeKey = expenseTypeToDbKey(type_, ExpenseViews::l10n());
    const QString dueText = due_->text().trimmed();
    const std::optional<QDateTime> dueDate = dueText.isEmpty() ? std::nullopt : tryParseAnyDate(dueText);
    // An expense of the pharmacy falls due once the pharmacy exists.
    if (const std::optional<QDate> opened = pharmacyCreatedOn(); dueDate && opened && dueDate->date() < *opened) {
        co_await warn(this, tx(u"تاريخ الاستحقاق قبل إنشاء الصيدلية (%1)", u"The due date is before the pharmacy was created (%1)",
                               u"Vade tarihi eczanenin oluşturulmasından önce (%1)")
                                .arg(formatDdMmYyyy(*opened)));
        co_return;
    }
    std::optional<QDateTime> fromDate;
    std::optional<QDateTime> toDate;
    // A daily expense has no accrual window, so dates left in the hidden from and to fields after
    // a change of type are not sent.
    if (typeKey != QLatin1String("daily")) {
        fromDate = tryParseAnyDate(from_->text().trimmed());
        toDate = tryParseAnyDate(to_->text().trimmed());
    }
    std::optional<QString> image;
    if (pickedImage_) {
        QFile file(*pickedImage_);
        if (file.open(QIODevice::ReadOnly)) {
            // The picture travels as Base64 text, which is about a third larger than the file: 3
            // MB becomes 4 MB, all of it held in memory.
            image = QString::fromLatin1(file.readAll().toBase64());
        } else {
            qInfo().noquote() << QStringLiteral("Image encoding error: ") + file.errorString();
        }
    } else if (_isEditing()) {
        // With no new file, an edited expense sends back the image value it came with.
        image = storedImage_;
    }
    const QString descriptionText = description_->toPlainText();
    const std::optional<QString> description = descriptionText.isEmpty() ? std::nullopt : std::optional<QString>(descriptionText);

    ExpensesController *controller = ExpenseViews::controller();
    if (!controller) {
        co_await AppSnackBar::danger(tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"), std::nullopt, this);
        co_return;
    }
    // The controller can go away during the request just as the screen can, so it gets a guard of
    // its own; its message is read only if it is still there.
    QPointer<ExpensesController> guard(controller);
    saving_ = true;
    if (narrowActions_)
        narrowActions_->setBusy(true);
    if (wideActions_)
        wideActions_->setLoading(true);
    bool ok = false;
    // The exception is stored rather than left to escape, so that the saving flag and the buttons
    // are reset first. Otherwise a failed request would leave the form locked.
    std::exception_ptr error;
    try {
        // The two calls order their arguments differently: the update takes the amount before the
        // name, the add takes the name before the amount. An expense without an id goes through
        // the add.
        if (_isEditing() && expense_->id)
            ok = co_await controller->updateExpense(description, dueDate, fromDate, *expense_->id, image, amount, name, toDate, typeKey,
                                                    walletId_);
        else
            ok = co_await controller->addExpense(description, dueDate, fromDate, image, name, amount, toDate, typeKey, walletId_);
    } catch (...) {
        error = std::current_exception();
    }
    // After the wait the widgets may be touched only while the screen exists. A stored error is
    // rethrown in either case, so it still reaches whoever awaits this task.
    if (self) {
        saving_ = false;
        if (narrowActions_)
            narrowActions_->setBusy(false);
        if (wideActions_)
            wideActions_->setLoading(false);
    }
    if (error)
        std::rethrow_exception(error);
    if (!self || !guard)
        co_return;
    if (ok) {
        const QString message = controller->successMessage.get();
        // The message is copied out first and shown on the window, not on this screen, which
        // closes on the next line. It is started detached so that closing does not wait for it;
        // the true passed to close is the sheet's result.
        startDetached(AppSnackBar::success(message, std::nullopt, window()));
        ModalLayer::close(this, true);
    } else {
        // On failure the sheet stays open with the entries intact, so the user can correct them
        // and save again.
        co_await AppSnackBar::danger(controller->errorMessage.get(), std::nullopt, this);
    }
}
