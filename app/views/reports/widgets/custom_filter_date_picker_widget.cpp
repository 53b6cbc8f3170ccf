/*
 * Builds the body of a period filter and the supplier filter dialog that wraps it. The body is
 * disposable: a picked date, a change of tab or supplier, or a crossing of the desktop width
 * discards it and builds a new one from the arguments. Whatever must survive therefore lives
 * outside the fields, in the caller's text controllers and in members of the two classes. Fields
 * are addressed by number throughout, 0 for the optional third date, 1 for from and 2 for to. A
 * picked date is recorded and written to its controller first, and only then is the body rebuilt,
 * so that the new fields show it.
 */
#include "views/reports/widgets/custom_filter_date_picker_widget.h"

#include "views/reports/widgets/report_layout.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/custom_tabs_widget.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/overlay_text_field.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString requiredText()
{
    return tx(u"التاريخ مطلوب!", u"Date Required !", u"Tarih Gerekli!");
}

QString hintText()
{
    return tx(u"يوم / شهر / سنة", u"dd/mm/yyyy", u"gg/aa/yyyy");
}

// Called for fields 1 and 2 only; labelledField takes the texts of field 0 from the arguments.
QString fieldLabel(int field)
{
    return field == 1 ? tx(u"من تاريخ", u"From Date", u"Başlangıç Tarihi") : tx(u"إلى تاريخ", u"To Date", u"Bitiş Tarihi");
}

// The number indexes the table directly, so it must be 0, 1 or 2. The names stay the same across
// rebuilds, which lets a field be found again by its object name.
QString fieldName(int field)
{
    static const char *const names[] = {"filterDateField", "filterFromDate", "filterToDate"};
    return QString::fromLatin1(names[field]);
}

} // namespace

QString CustomFilterDatePickerWidget::sunnahText()
{
    return tx(u"السنة", u"Sunnah", u"Sünnet");
}

// The first build happens in here, so the caller's leading, tabs and trailing functions run before
// the constructor returns. They must not assume that the caller's pointer to this widget is
// already set.
CustomFilterDatePickerWidget::CustomFilterDatePickerWidget(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), selectedDate_(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("CustomFilterDatePickerWidget"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Null when the caller gave no controller for the field, so users of the result check it first.
DateTextController *CustomFilterDatePickerWidget::controllerOf(int field) const
{
    return field == 0 ? args_.dateController : field == 1 ? args_.fromDateController : args_.toDateController;
}

// Without a calendarDate function all fields share one date, which is today until something is
// picked. After 2024-03-07 is picked for from, the calendar of to opens at that day as well.
QDate CustomFilterDatePickerWidget::calendarDateOf(int field) const
{
    return args_.calendarDate ? args_.calendarDate(field) : selectedDate_.date();
}

// The common end of both ways of picking a date. Only the day changes in selectedDate_, the time
// of day is kept. onPicked runs before the text goes into the controller, so state the caller
// updates there is already current when the controller changes. The caller must rebuild
// afterwards, because the fields take their text from the controller when they are built.
void CustomFilterDatePickerWidget::written(int field, QDate date)
{
    selectedDate_ = QDateTime(date, selectedDate_.time());
    if (args_.onPicked)
        args_.onPicked(field, date);
    if (DateTextController *c = controllerOf(field))
        c->set(date.toString(args_.pickedDateFormat));
}

// A field with a calendar dialog behind both the text and the icon. With required false, a
// validator that accepts everything is installed: if from held "2024-03-07" at build time, an
// empty to passes as well.
QWidget *CustomFilterDatePickerWidget::labelledField(int field, bool required, bool last)
{
    DateTextController *controller = controllerOf(field);
    LabeledTextField::Args a;
    a.label = field == 0 ? args_.dateLabel.value_or(sunnahText()) : fieldLabel(field);
    a.hint = field == 0 ? args_.dateHint.value_or(sunnahText()) : hintText();
    a.keyboardType = TextKeyboard::number;
    a.isDate = args_.dateFields;
    a.textInputAction = last ? FormFocusAction::done : FormFocusAction::next;
    a.suffixIcon = QStringLiteral("calendar");
    a.onTap = [this, field] { pickInDialog(field); };
    a.onSuffixIconTap = a.onTap;
    // The controller is captured as a plain pointer, so it has to outlive the field.
    a.onChanged = [controller](const QString &text) {
        if (controller)
            controller->set(text);
    };
    // Without the required check the field takes any text, empty included.
    if (!required)
        a.validator = [](const QString &) -> std::optional<QString> { return std::nullopt; };
    auto *w = new CustomShapeTextField(a, requiredText());
    w->setObjectName(fieldName(field));
    // Brings back the typed or picked text after a rebuild, since this is a new widget each time.
    if (controller)
        w->field()->setText(controller->get());
    return w;
}

// A field with a floating calendar, used for from and to in the wide layout. The builder runs
// later, whenever the calendar is opened, so it holds a guarded pointer and works out the opening
// date at that moment rather than now.
QWidget *CustomFilterDatePickerWidget::overlayField(int field)
{
    DateTextController *controller = controllerOf(field);
    QPointer<CustomFilterDatePickerWidget> self(this);
    auto builder = [self, field](std::function<void()> close, std::function<void(const QString &)> select) -> QWidget * {
        CustomCalenderWidget::Args c;
        const QDate at = self ? self->calendarDateOf(field) : QDate::currentDate();
        c.selectedDate = at;
        c.focusedDate = at;
        c.isEmbedded = true;
        c.onSave = [self, field, close, select](QDate chosen, QDate) {
            if (!self)
                return;
            // The same format is used for the visible field and, in written, for the controller,
            // so the two texts agree.
            select(chosen.toString(self->args_.pickedDateFormat));
            self->written(field, chosen);
            close();
            // The rebuild waits for the next turn of the event loop, because it replaces the very
            // field whose calendar is still running this callback.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->rebuild();
            });
        };
        c.onClose = close;
        return new CustomCalenderWidget(c);
    };
    auto *w = new OverlayTextField(fieldLabel(field), hintText(), builder);
    w->setObjectName(fieldName(field));
    if (controller) {
        w->field()->setText(controller->get());
        // textEdited reports only what the user types, so the setText above does not write back to
        // the controller.
        connect(w->field(), &QLineEdit::textEdited, w, [controller](const QString &text) { controller->set(text); });
    }
    return w;
}

void CustomFilterDatePickerWidget::pickInDialog(int field)
{
    QPointer<CustomFilterDatePickerWidget> self(this);
    const QDate at = calendarDateOf(field);
    // The lambda captures nothing and takes its data as parameters on purpose. Parameters are
    // copied into the coroutine frame, whereas captures would live in the lambda object, which is
    // gone once pickInDialog returns with the dialog still open.
    auto task = [](QPointer<CustomFilterDatePickerWidget> self, int field, QDate at) -> QCoro::Task<void> {
        const std::optional<QDate> chosen = co_await CustomCalenderWidget::showDialog(self, at);
        // The widget may have been destroyed during the wait, and a dialog closed without a choice
        // leaves everything as it was.
        if (!self || !chosen)
            co_return;
        self->written(field, *chosen);
        self->rebuild();
    };
    startDetached(task(self, field, at), this);
}

void CustomFilterDatePickerWidget::rebuild()
{
    wide_ = Responsive::isDesktop(parentWidget() ? parentWidget() : this);
    // The old body may contain the widget whose signal led here, so it is deleted later rather
    // than at once. Hiding it first keeps it out of the layout until then.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("filterDateBody"));
    auto *column = new QVBoxLayout(body_);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    column->addWidget(new AlertDialogHeader(args_.title, QColor(), body_));

    // The required message is decided once per build, by the "From Date" text at that moment.
    const bool required = !args_.fromDateController || args_.fromDateController->get().isEmpty();
    // The content functions may be unset or may return null; in both cases nothing is added. A
    // widget they return passes to the new body, so each call has to create a fresh one.
    if (!wide_) {
        if (QWidget *before = args_.leading ? args_.leading() : nullptr)
            column->addWidget(before);
        if (args_.dateController)
            column->addWidget(labelledField(0, required, false));
        column->addWidget(labelledField(1, required, false));
        // The last field of the column, so its keyboard action is done instead of next.
        column->addWidget(labelledField(2, required, true));
    } else {
        if (QWidget *bar = args_.tabs ? args_.tabs() : nullptr)
            column->addWidget(bar);
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        if (QWidget *before = args_.leading ? args_.leading() : nullptr)
            row->addWidget(before, 1);
        if (args_.dateController)
            row->addWidget(labelledField(0, required, false), 1);
        row->addWidget(overlayField(1), 1);
        row->addWidget(overlayField(2), 1);
        column->addLayout(row);
    }
    if (QWidget *after = args_.trailing ? args_.trailing() : nullptr)
        column->addWidget(after);

    auto *apply = new QPushButton(tx(u"تطبيق الفلترة", u"Apply Filter", u"Filtreyi Uygula"), body_);
    apply->setObjectName(args_.applyObjectName);
    apply->setProperty("kind", QStringLiteral("primary"));
    auto *reset = new QPushButton(tx(u"إعادة تعيين الفلترة", u"Reset Filter", u"Filtreyi Sıfırla"), body_);
    reset->setObjectName(args_.resetObjectName);
    reset->setProperty("kind", QStringLiteral("secondary"));
    connect(apply, &QPushButton::clicked, this, [this] {
        if (args_.onApply)
            args_.onApply();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (args_.onReset)
            args_.onReset();
    });
    // Side by side, reset comes before apply and the stretch pushes both to the end of the row;
    // stacked, apply comes first.
    if (wide_) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(reset);
        buttons->addWidget(apply);
        column->addLayout(buttons);
    } else {
        column->addWidget(apply);
        column->addWidget(reset);
    }
    column_->addWidget(body_);
}

void CustomFilterDatePickerWidget::resizeEvent(QResizeEvent *event)
{
    // Only crossing the desktop width rebuilds. rebuild stores the new wide_, so further resizes
    // on the same side leave the fields alone.
    if (Responsive::isDesktop(parentWidget() ? parentWidget() : this) != wide_)
        rebuild();
    QWidget::resizeEvent(event);
}

// --- CustomFilterDialog ---

CustomFilterDialog::CustomFilterDialog(DateTextController *fromController, DateTextController *toController, QStringList tabs,
                                       QStringList suppliers, QWidget *parent)
    : QWidget(parent), tabs_(std::move(tabs)), suppliers_(std::move(suppliers))
{
    setObjectName(QStringLiteral("CustomFilterDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Creates a new bar at each call, since the previous one is deleted with the old body. tab_
    // keeps the selection between them.
    const auto tabBar = [this]() -> QWidget * {
        QList<MovementEntity> entries;
        for (const QString &t : tabs_)
            entries << MovementEntity{t};
        auto *bar = new CustomTabsWidget(tab_, [this](int i) { selectTab(i); }, entries);
        bar->setObjectName(QStringLiteral("filterDialogTabs"));
        return bar;
    };
    CustomFilterDatePickerWidget::Args a;
    a.fromDateController = fromController;
    a.toDateController = toController;
    a.title = tx(u"فلترة", u"Filter", u"Filtre");
    a.tabs = tabBar;
    a.trailing = [this, tabBar]() -> QWidget * {
        if (tab_ != 0)
            return nullptr;
        auto *extra = new QWidget;
        auto *c = new QVBoxLayout(extra);
        c->setContentsMargins(0, 0, 0, 0);
        if (!body_ || !body_->isWideLayout()) {
            c->addWidget(tabBar());
            c->addSpacing(16);
        }
        // The chosen supplier is passed in again at each build and the placeholder stands in until
        // there is one, so the choice survives a change of tab.
        auto *picker = new CustomLabeledOneSelectDropItem(suppliers_, tx(u"مورد", u"supplier", u"Tedarikçi Şirket"),
                                                          supplier_.value_or(tx(u"اسم المورد", u"Supplier Name", u"Tedarikçi Adı")),
                                                          [this](const QString &chosen) { chooseSupplier(chosen); }, 8, extra);
        picker->setObjectName(QStringLiteral("filterDialogSupplier"));
        c->addWidget(picker);
        return extra;
    };
    body_ = new CustomFilterDatePickerWidget(a, this);
    column->addWidget(body_);
}

void CustomFilterDialog::selectTab(int tab)
{
    tab_ = tab;
    // Deferred because the call can come from the tab bar itself, which the rebuild throws away.
    // tab_ is already set by then, so the new body is built for the new tab.
    QTimer::singleShot(0, body_, [body = QPointer<CustomFilterDatePickerWidget>(body_)] {
        if (body)
            body->rebuild();
    });
}

void CustomFilterDialog::chooseSupplier(const std::optional<QString> &supplier)
{
    // An empty choice is ignored, so a supplier can be replaced through here but not cleared.
    if (!supplier)
        return;
    supplier_ = supplier;
    // Deferred for the same reason as in selectTab: the picker that reports the choice is part of
    // the body being replaced.
    QTimer::singleShot(0, body_, [body = QPointer<CustomFilterDatePickerWidget>(body_)] {
        if (body)
            body->rebuild();
    });
}
