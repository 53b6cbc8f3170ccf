/*
 * Edits one employee's work periods for one weekday as a list of drafts in memory, and on save
 * sorts that list into removed, new and changed shifts. build() lays out the title and the action
 * buttons once, while render() replaces the form between them whenever a draft, a choice, the
 * layout or the employee list changes. The drafts and chosen labels, not the widgets, hold what
 * was entered, so the handlers update those fields first and call render() afterwards. The ids
 * noted on opening are what the save compares against.
 */
#include "views/employees/screens/add_employee_attendance_screen.h"

#include "bindings/registry.h"
#include "controllers/employees/employee_shift_controller.h"
#include "controllers/employees/employees_controller.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/label_tables.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/form_action_buttons.h"
#include "core/widgets/form_small_actions_btns.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "views/employees/widgets/employee_form_parts.h"
#include "views/employees/widgets/shift_time_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives null when there is no registry or it holds no T, so the editor can be built without its
// controllers. Every use of the result has to allow for null.
template <typename T>
T *fromRegistry()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<T>())
        return nullptr;
    return &Registry::instance().get<T>();
}

const AppLocalizations *l10n() { return &AppLocalizations::forActiveLanguage(); }

QString hourMark() { return tx(u"س", u"h", u"sa"); }
// One decimal, a space and the hour mark of the active language: in English 4 becomes "4.0 h" and
// 7.5 becomes "7.5 h".
QString hoursText(double hours) { return QString::number(hours, 'f', 1) + QLatin1Char(' ') + hourMark(); }

// The sort key for periods on opening. A start that yields no minutes counts as 0, so such a
// period comes before those with a later start.
int startMinutes(const QString &start) { return _shiftMinutes(start.trimmed()).value_or(0); }

QLabel *heading(const QString &text, QWidget *parent, int size = 15)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(size);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// The dropdown arrives without a parent and becomes a child of the block, so it is deleted
// together with the form.
QWidget *labeledDropdown(const QString &caption, QWidget *dropdown, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(new QLabel(caption, block));
    dropdown->setParent(block);
    v->addWidget(dropdown);
    return block;
}

} // namespace

// The drafts must be filled before build(), because the title and the first form are made from
// them. Employee and day are read from the earliest entry alone, so the caller has to pass entries
// of a single employee and day.
AddEmployeeAttendanceScreen::AddEmployeeAttendanceScreen(QList<EmployeeShiftUserEntity> entries, QWidget *parent)
    : QWidget(parent), employees_(fromRegistry<EmployeesController>()), shifts_(fromRegistry<EmployeeShiftController>())
{
    setObjectName(QStringLiteral("add_employee_attendance_screen"));
    if (!entries.isEmpty()) {
        // Cards follow the start time: entries starting at 15:00 and 09:00 become Period 1 at
        // 09:00 and Period 2 at 15:00. Equal starts keep the order they came in.
        std::stable_sort(entries.begin(), entries.end(), [](const EmployeeShiftUserEntity &a, const EmployeeShiftUserEntity &b) {
            return startMinutes(a.shift.startTime) < startMinutes(b.shift.startTime);
        });
        const EmployeeShiftUserEntity &first = entries.first();
        employeeId_ = first.shift.employeeId;
        employeeName_ = first.user.name.value_or(QString());
        dayLabel_ = weekdayLabel(first.shift.day, l10n());
        for (const EmployeeShiftUserEntity &entry : entries) {
            const EmployeeShiftModel &s = entry.shift;
            PeriodDraft draft;
            // An entry stored without a type is shown as morning and is written back as morning on
            // save.
            draft.type = s.type.isEmpty() ? QStringLiteral("morning") : s.type;
            draft.start = s.startTime;
            draft.end = s.endTime;
            // The stored id, organization and creation time travel with the draft so that
            // _onSave() can write them back unchanged. A set uuid is also what marks the draft
            // there as an existing shift.
            draft.uuid = s.id;
            draft.organizationId = s.organizationId;
            draft.createdAt = s.createdAt;
            periods_ << draft;
            // Kept apart from periods_, since a period removed in the editor leaves no draft
            // behind. A non-empty list is also what makes _isEditing() true.
            idsOnOpening_ << s.id;
        }
    } else {
        periods_ << PeriodDraft{QStringLiteral("morning"), QString(), QString(), std::nullopt, std::nullopt, std::nullopt};
    }
    build();
    if (employees_) {
        // The form may first be drawn before the employees are there; this redraws it when the
        // controller reports a change. Connecting before the load starts means a change reported
        // early in the load is not missed.
        connect(employees_, &EmployeesController::changed, this, [this] { render(); });
        startDetached(employees_->loadEmployees(true), employees_);
    }
}

void AddEmployeeAttendanceScreen::open(QWidget *context, QList<EmployeeShiftUserEntity> entries)
{
    EmployeeForm::showAlertDetached(context, new AddEmployeeAttendanceScreen(std::move(entries)), 0.4);
}

// Tests for at least one period, then both times set, then unequal times, then overlaps, and
// returns at the first failure. Periods of a type without hours are skipped, so a day of one such
// period passes with blank times. An end earlier than the start is not refused as such: a single
// period from 22:00 to 06:00 passes.
std::optional<QString> AddEmployeeAttendanceScreen::_validationError(const QList<PeriodDraft> &periods)
{
    if (periods.isEmpty())
        return tx(u"أضف فترة واحدة على الأقل.", u"Add at least one period.", u"En az bir dönem ekleyin.");
    QList<const PeriodDraft *> working;
    for (const PeriodDraft &p : periods) {
        if (!shiftTypeHasHours(p.type))
            continue;
        const QString start = p.start.trimmed(), end = p.end.trimmed();
        if (start.isEmpty() || end.isEmpty())
            return tx(u"حدّد وقت البداية والنهاية لكل فترة دوام.", u"Set a start and an end time for every work period.",
                      u"Her çalışma dönemi için başlangıç ve bitiş saati belirleyin.");
        if (start == end)
            return tx(u"لا يمكن أن يكون وقت بداية الفترة ونهايتها متطابقين.", u"A period's start and end time can't be the same.",
                      u"Bir dönemin başlangıç ve bitiş saati aynı olamaz.");
        working << &p;
    }
    // Compares each pair once: three timed periods give 0-1, 0-2 and 1-2. By now every period in
    // the list is known to have both times.
    for (int i = 0; i < working.size(); ++i)
        for (int j = i + 1; j < working.size(); ++j)
            if (shiftPeriodsOverlap(working[i]->start.trimmed(), working[i]->end.trimmed(), working[j]->start.trimmed(),
                                    working[j]->end.trimmed()))
                return tx(u"هناك تداخل بين فترتين في اليوم نفسه. عدّل الأوقات.",
                          u"Two periods on the same day overlap. Adjust the times.",
                          u"Aynı gündeki iki dönem çakışıyor. Saatleri düzeltin.");
    return std::nullopt;
}

// Trims the times just as the validation and the save do, so stray spaces cannot make the total
// shown differ from what is stored.
double AddEmployeeAttendanceScreen::dayTotal(const QList<PeriodDraft> &periods)
{
    double total = 0;
    for (const PeriodDraft &p : periods)
        total += shiftPlannedHours(p.type, p.start.trimmed(), p.end.trimmed());
    return total;
}

// Runs once, from the constructor. body_ is the slot between title and buttons that render()
// refills. desktop_ has to be set first, since both the choice of buttons and the closing render()
// read it.
void AddEmployeeAttendanceScreen::build()
{
    desktop_ = Responsive::isDesktop(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    auto *header = new QHBoxLayout;
    title_ = heading(_isEditing() ? tx(u"تعديل", u"Edit", u"Düzenle")
                                  : tx(u"إضافة موظف للدوام", u"Add an employee to the attendance", u"Çalışanı yoklamaya ekle"),
                     this, 18);
    title_->setObjectName(QStringLiteral("attendance_title"));
    header->addWidget(title_, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("attendance_close"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    // The explicit this-> is needed: inside this method the plain name close means the button
    // declared above, not the method.
    connect(close, &QToolButton::clicked, this, [this] { this->close(); });
    header->addWidget(close);
    outer->addLayout(header);
    body_ = new QVBoxLayout;
    outer->addLayout(body_);

    // The actions show whatever the state of the employee list.
    const QString save = tx(u"حفظ", u"Save", u"Kaydet");
    const QString cancel = tx(u"إلغاء", u"Cancel", u"İptal");
    QWidget *actions = nullptr;
    // Save stays held from its first click while the dialog closes.
    const std::function<QCoro::Task<void>()> saveTask = [this]() -> QCoro::Task<void> {
        // _onSave() never suspends, so this coroutine only gives it the task type that the button
        // arguments ask for.
        _onSave();
        co_return;
    };
    if (desktop_) {
        FormSmallActionsBtns::Args args;
        args.onSaveTask = saveTask;
        args.onCancel = [this] { this->close(); };
        actions = new FormSmallActionsBtns(args, this);
    } else {
        FormActionButtons::Args args;
        args.onPrimaryTask = saveTask;
        args.onCancel = [this] { this->close(); };
        args.primaryLabel = save;
        args.cancelLabel = cancel;
        actions = new FormActionButtons(args, this);
    }
    actions->setObjectName(QStringLiteral("attendance_actions"));
    outer->addWidget(actions);
    render();
}

// Redraws only when the window crosses between the desktop and the narrow layout, not on every
// resize, because render() remakes the whole form.
void AddEmployeeAttendanceScreen::resizeEvent(QResizeEvent *event)
{
    if (Responsive::isDesktop(this) != desktop_) {
        desktop_ = !desktop_;
        formKey_ = -1;
        render();
    }
    QWidget::resizeEvent(event);
}

// Hides QWidget::close(). Inside a dialog the editor closes its modal layer; opened as a page
// through its route it has no such layer and navigates back instead.
void AddEmployeeAttendanceScreen::close()
{
    if (ModalLayer::of(this))
        ModalLayer::close(this);
    else
        AppNavigator::pop();
}

void AddEmployeeAttendanceScreen::render()
{
    // Deletion is deferred because render() is often reached from a signal of a widget inside this
    // very form, such as the remove button or a dropdown, which has to outlive its own handler.
    if (form_)
        form_->deleteLater();
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("attendance_form"));
    auto *v = new QVBoxLayout(form_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    body_->addWidget(form_);
    const EmployeesController *c = employees_;
    // No pickers or cards are made during a load. The drafts stay in periods_ and reappear with
    // the next render().
    if (c && c->isLoading) {
        auto *loading = new CustomLoadingWidget(36, QColor(), form_);
        loading->setObjectName(QStringLiteral("attendance_loading"));
        v->addWidget(loading, 0, Qt::AlignHCenter);
        return;
    }
    // With no controller or no employees the form stays empty apart from the controller's error,
    // if it has one. Once there are employees, the error is not drawn here.
    if (!c || c->employees.isEmpty()) {
        if (c && !c->errorMessage.isEmpty()) {
            auto *error = new QLabel(tx(u"خطأ", u"Error", u"Hata") + QStringLiteral(": ") + c->errorMessage, form_);
            error->setObjectName(QStringLiteral("attendance_error"));
            error->setWordWrap(true);
            v->addWidget(error);
        }
        return;
    }
    // The dropdown deals in text only, so chooseEmployee() has to find the id again from the
    // chosen name.
    QStringList names;
    for (const EmployeeWithUser &e : c->employees)
        names << e.user.name.value_or(QString());
    CustomOneSelectDropdown::Options employeeOptions;
    employeeOptions.hint = tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı");
    auto *employee = new CustomOneSelectDropdown([this](const QString &name) { chooseEmployee(name); }, names,
                                                 employeeName_.isEmpty() ? std::nullopt : std::optional<QString>(employeeName_),
                                                 employeeOptions);
    employee->setObjectName(QStringLiteral("attendance_employee"));
    const QStringList days = getTranslatedDays(l10n());
    CustomOneSelectDropdown::Options dayOptions;
    dayOptions.hint = days.value(0);
    // Until a day is chosen, the first one is shown while dayLabel_ stays empty. _onSave() applies
    // the same fallback; if the two differed, the stored day would not be the one on screen.
    auto *day = new CustomOneSelectDropdown([this](const QString &label) { chooseDay(label); }, days,
                                            dayLabel_.isEmpty() ? days.value(0) : dayLabel_, dayOptions);
    day->setObjectName(QStringLiteral("attendance_day"));
    auto *pickers = new QBoxLayout(desktop_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    pickers->setSpacing(12);
    pickers->addWidget(labeledDropdown(tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"), employee, form_), 1);
    pickers->addWidget(labeledDropdown(tx(u"يوم", u"Day", u"Gün"), day, form_), 1);
    v->addLayout(pickers);

    auto *periodsHeader = new QHBoxLayout;
    periodsHeader->addWidget(heading(tx(u"فترات الدوام", u"Work periods", u"Çalışma dönemleri"), form_));
    periodsHeader->addStretch();
    const double total = dayTotal(periods_);
    if (total > 0) {
        auto *sum = new QLabel(tx(u"إجمالي اليوم", u"Day total", u"Gün toplamı") + QStringLiteral(": ") + hoursText(total), form_);
        sum->setObjectName(QStringLiteral("attendance_day_total"));
        periodsHeader->addWidget(sum);
    }
    v->addLayout(periodsHeader);
    auto *hint = new QLabel(tx(u"يمكن إضافة أكثر من فترة في اليوم الواحد — مثلاً من ٩ صباحاً حتى ١ ظهراً، ثم من ٣ عصراً حتى ٩ مساءً.",
                               u"One day can hold more than one period — e.g. 9:00 AM–1:00 PM, then 3:00 PM–9:00 PM.",
                               u"Bir gün birden fazla dönem içerebilir — örneğin 09:00–13:00, ardından 15:00–21:00."),
                            form_);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
    v->addWidget(hint);
    for (int i = 0; i < periods_.size(); ++i)
        v->addWidget(periodCard(i, form_));
    auto *add = new QPushButton(QStringLiteral("+ ") + tx(u"إضافة فترة أخرى", u"Add another period", u"Başka bir dönem ekle"), form_);
    add->setObjectName(QStringLiteral("attendance_add_period"));
    connect(add, &QPushButton::clicked, this, [this] { _addPeriod(); });
    v->addWidget(add, 0, Qt::AlignLeading);
}

// The handlers capture the index rather than the draft, because adding a period can reallocate
// periods_ and leave a reference dangling. The index stays right since every change in the list's
// length is followed by render(), which makes new cards.
QWidget *AddEmployeeAttendanceScreen::periodCard(int index, QWidget *parent)
{
    const PeriodDraft &p = periods_.at(index);
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("attendance_period_%1").arg(index));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // Selecting by object name keeps the border on the card; a rule without a selector would also
    // reach the widgets inside it. The number must match the name set above, so the first card
    // uses #attendance_period_0.
    card->setStyleSheet(QStringLiteral("#attendance_period_%1 { border: 1px solid rgba(128,128,128,60); border-radius: 12px; }")
                            .arg(index));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(12, 10, 12, 12);
    auto *top = new QHBoxLayout;
    top->addWidget(heading(tx(u"الفترة %1", u"Period %1", u"%1. dönem").arg(index + 1), card, 14));
    const double hours = shiftPlannedHours(p.type, p.start.trimmed(), p.end.trimmed());
    if (hours > 0)
        top->addWidget(new QLabel(hoursText(hours), card));
    top->addStretch();
    // Offered from two periods up, in step with the guard in _removePeriod(), so the editor always
    // keeps at least one.
    if (periods_.size() >= 2) {
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("attendance_remove_period"));
        remove->setText(QStringLiteral("🗑"));
        remove->setToolTip(tx(u"حذف الفترة", u"Remove period", u"Dönemi kaldır"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, index] { _removePeriod(index); });
        top->addWidget(remove);
    }
    v->addLayout(top);
    if (shiftTypeHasHours(p.type)) {
        auto *times = new QBoxLayout(desktop_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        times->setSpacing(12);
        // The first pass makes the start field and the second the end field. Both are read-only: a
        // tap opens the picker, and typing cannot bring in a time of another format.
        for (const bool start : {true, false}) {
            LabeledTextField::Args args;
            args.label = start ? tx(u"من الساعة", u"From Hour", u"Saatten") : tx(u"إلى الساعة", u"To Hour", u"Saate");
            args.hint = tx(u"الوقت", u"Time", u"Zaman");
            args.readOnly = true;
            args.onTap = [this, index, start] { startDetached(pickTime(index, start), this); };
            auto *field = new LabeledTextField(args, card);
            field->setObjectName(start ? QStringLiteral("attendance_from") : QStringLiteral("attendance_to"));
            field->field()->setText(start ? p.start : p.end);
            times->addWidget(field, 1);
        }
        v->addLayout(times);
    }
    const QString label = shiftTypeLabel(p.type, l10n());
    CustomOneSelectDropdown::Options typeOptions;
    // chooseType() receives the translated label and turns it back into the stored value. A type
    // that has no label is shown by its raw value.
    auto *type = new CustomOneSelectDropdown([this, index](const QString &l) { chooseType(index, l); },
                                             getTranslatedTypes(l10n()), label.isEmpty() ? p.type : label, typeOptions);
    type->setObjectName(QStringLiteral("attendance_type"));
    v->addWidget(labeledDropdown(tx(u"نوع الدوام", u"Shift Type", u"Vardiya Türü"), type, card));
    return card;
}

// The type follows from the count before adding: a second period starts as evening, a third or
// later one as night. The times start blank, so for a type with hours the save is refused until
// they are set.
void AddEmployeeAttendanceScreen::_addPeriod()
{
    const int before = int(periods_.size());
    const QString type = before == 0 ? QStringLiteral("morning") : before == 1 ? QStringLiteral("evening") : QStringLiteral("night");
    periods_ << PeriodDraft{type, QString(), QString(), std::nullopt, std::nullopt, std::nullopt};
    render();
}

// Ignores an index outside the list and the last remaining period. If the removed period was a
// stored one, its id is still in idsOnOpening_, which is how _onSave() learns to delete it.
void AddEmployeeAttendanceScreen::_removePeriod(int index)
{
    if (periods_.size() < 2 || index < 0 || index >= periods_.size())
        return;
    periods_.removeAt(index);
    render();
}

// Name and id change together so that they describe the same employee. A name that matches nobody
// leaves the earlier choice in place, and render() shows that choice again.
void AddEmployeeAttendanceScreen::chooseEmployee(const QString &name)
{
    if (!employees_)
        return;
    for (const EmployeeWithUser &e : employees_->employees)
        if (e.user.name.value_or(QString()) == name) {
            employeeName_ = name;
            employeeId_ = e.employee.id.value_or(QString());
            break;
        }
    render();
}

// Holds the label as displayed; _onSave() turns it into the stored weekday value.
void AddEmployeeAttendanceScreen::chooseDay(const QString &label)
{
    dayLabel_ = label;
    render();
}

void AddEmployeeAttendanceScreen::chooseType(int index, const QString &label)
{
    if (index < 0 || index >= periods_.size())
        return;
    PeriodDraft &p = periods_[index];
    p.type = shiftTypeValueFromLabel(label, l10n());
    // A type without hours drops the times, so going from morning to such a type and back leaves
    // both fields blank.
    if (!shiftTypeHasHours(p.type)) {
        p.start.clear();
        p.end.clear();
    }
    render();
}

// Sets both times without the picker. Only the index is checked here; the rules on times are
// applied on save.
void AddEmployeeAttendanceScreen::setTimes(int index, const QString &start, const QString &end)
{
    if (index < 0 || index >= periods_.size())
        return;
    periods_[index].start = start;
    periods_[index].end = end;
    render();
}

// Changes one end of a period through the picker. While the picker is open the editor may be
// closed or the list may shrink, so both are checked again before anything is written.
QCoro::Task<void> AddEmployeeAttendanceScreen::pickTime(int index, bool start)
{
    QPointer<AddEmployeeAttendanceScreen> self(this);
    if (index < 0 || index >= periods_.size())
        co_return;
    const QString current = start ? periods_.at(index).start : periods_.at(index).end;
    const QTime initial = ShiftTimePicker::initialFor(current, QTime::currentTime());
    const std::optional<QTime> picked = co_await ShiftTimePicker::pick(this, initial);
    // self is tested first, because periods_ must not be read once the editor is gone. If no time
    // was picked, the old one stays.
    if (!self || !picked || index >= periods_.size())
        co_return;
    (start ? periods_[index].start : periods_[index].end) = ShiftTimePicker::format(*picked);
    render();
}

// Shows a message and keeps the editor open when no employee is chosen or a period rule fails.
// Otherwise it splits the drafts by whether they have a stored id. Opened with shifts A and B,
// then with B removed and a period added, it sends A as changed, the added one as new and B's id
// as removed.
void AddEmployeeAttendanceScreen::_onSave()
{
    if (employeeId_.isEmpty()) {
        AppSnackBar::danger(tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"),
                            tx(u"اختر موظفين", u"Select Employees", u"Çalışanları Seç"), window());
        return;
    }
    if (const std::optional<QString> error = _validationError(periods_)) {
        AppSnackBar::danger(tx(u"فترات الدوام", u"Work periods", u"Çalışma dönemleri"), *error, window());
        return;
    }
    const QStringList days = getTranslatedDays(l10n());
    const QString day = weekdayValueFromLabel(dayLabel_.isEmpty() ? days.value(0) : dayLabel_, l10n());
    QList<EmployeeShiftModel> newShifts, changedShifts;
    QStringList kept;
    for (const PeriodDraft &p : periods_) {
        EmployeeShiftModel s;
        // A stored period keeps its id, and an added one gets its id here, before the write.
        s.id = p.uuid.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
        s.organizationId = p.organizationId;
        s.employeeId = employeeId_;
        s.type = p.type;
        const bool hours = shiftTypeHasHours(p.type);
        // Decided by the type and not by what the draft holds, because validation skipped the
        // times of types without hours.
        s.startTime = hours ? p.start.trimmed() : QString();
        s.endTime = hours ? p.end.trimmed() : QString();
        s.day = day;
        s.createdAt = p.createdAt;
        // Every stored period still in the list counts as changed, edited or not; there is no
        // comparison with the values on opening.
        if (p.uuid) {
            kept << *p.uuid;
            changedShifts << s;
        } else {
            newShifts << s;
        }
    }
    QStringList removed;
    // An id known on opening but without a draft now was removed in the editor. For a newly added
    // day the list is empty, so nothing is deleted.
    for (const QString &id : idsOnOpening_)
        if (!kept.contains(id))
            removed << id;
    // The editor does not wait for the write: the live schedule shows the saved day.
    if (shifts_)
        startDetached(shifts_->saveDayShifts(removed, newShifts, changedShifts), shifts_);
    // The write above is tied to the controller and not to the editor, which goes away here.
    // Nothing may touch the editor's members after this call.
    close();
}
