#include "views/employees/widgets/employee_attendance_section.h"

#include "controllers/employees/employee_shift_controller.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/utils/label_tables.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/layout_clear.h"
#include "views/employees/screens/add_employee_attendance_screen.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace {

const AppLocalizations *l10n() { return &AppLocalizations::forActiveLanguage(); }

const char *const kWeekdays[] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};

struct TypeColors {
    QColor background;
    QColor foreground;
};

// The colours that tell the shift types apart on avatars and chips.
TypeColors colorsOf(const QString &type)
{
    if (type == QStringLiteral("morning")) {
        QColor bg = QColor::fromRgba(0xFFF75555);
        bg.setAlphaF(0.15);
        return {bg, QColor::fromRgba(0xFFF75555)};
    }
    if (type == QStringLiteral("evening")) {
        QColor bg = QColor::fromRgba(0xFF07BD74);
        bg.setAlphaF(0.15);
        return {bg, QColor::fromRgba(0xFF07BD74)};
    }
    if (type == QStringLiteral("night"))
        return {QColor::fromRgba(isDarkMode() ? 0xFF1B2A4A : 0xFFE8F0FE), ThemeManager::currentPrimary()};
    return {QColor::fromRgba(isDarkMode() ? 0xFF1E1E1E : 0xFFF5F5F5), QColor(Qt::gray)};
}

// "morning", "evening" and "night" have labels of their own; any other value reads as Off.
QString chipLabel(const QString &type)
{
    if (type == QStringLiteral("morning") || type == QStringLiteral("evening") || type == QStringLiteral("night"))
        return shiftTypeLabel(type, l10n());
    return shiftTypeLabel(QStringLiteral("leave"), l10n());
}

QString hourMark() { return tx(u"س", u"h", u"sa"); }

constexpr int kPad = 12, kAvatar = 36, kHeaderHeight = 44, kLineHeight = 26;

} // namespace

ShiftDayCard::ShiftDayCard(QList<EmployeeShiftUserEntity> entries, QWidget *parent)
    : QWidget(parent), entries_(std::move(entries))
{
    setObjectName(QStringLiteral("shift_day_card"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("shift_card_menu"));
    more_->setText(QStringLiteral("⋮"));
    more_->setAutoRaise(true);
    // The menu is made at its first use: a schedule holds hundreds of cards.
    connect(more_, &QToolButton::clicked, this, [this] { menu()->popup(more_->mapToGlobal(QPoint(0, more_->height()))); });
    more_->setFixedSize(28, 28);
    setFixedHeight(sizeHint().height());
}

QSize ShiftDayCard::sizeHint() const
{
    return {240, kPad * 2 + kHeaderHeight + int(entries_.size()) * kLineHeight};
}

QString ShiftDayCard::nameText() const
{
    const QString name = entries_.isEmpty() ? QString() : entries_.first().user.name.value_or(QString());
    return name.isEmpty() ? tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı") : name;
}

QString ShiftDayCard::avatarText() const
{
    const QString name = entries_.isEmpty() ? QString() : entries_.first().user.name.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

QString ShiftDayCard::badgeText() const
{
    return entries_.size() > 1 ? EmployeeAttendanceSection::periodsBadge(int(entries_.size())) : QString();
}

QString ShiftDayCard::hoursText() const
{
    double hours = 0;
    for (const EmployeeShiftUserEntity &e : entries_)
        hours += shiftPlannedHours(e.shift.type, e.shift.startTime, e.shift.endTime);
    return hours > 0 ? QString::number(hours, 'f', 1) + QLatin1Char(' ') + hourMark() : QString();
}

QStringList ShiftDayCard::timeTexts() const
{
    QStringList out;
    for (const EmployeeShiftUserEntity &e : entries_) {
        const QString start = formatShiftTime12h(e.shift.startTime, l10n());
        const QString end = formatShiftTime12h(e.shift.endTime, l10n());
        const bool none = !_shiftMinutes(e.shift.startTime) && !_shiftMinutes(e.shift.endTime);
        out << (none ? QStringLiteral("—") : start + QStringLiteral("  –  ") + end);
    }
    return out;
}

QStringList ShiftDayCard::chipTexts() const
{
    QStringList out;
    for (const EmployeeShiftUserEntity &e : entries_)
        out << chipLabel(e.shift.type);
    return out;
}

QMenu *ShiftDayCard::menu()
{
    if (menu_)
        return menu_;
    menu_ = new QMenu(this);
    QAction *edit = menu_->addAction(tx(u"تعديل", u"Edit", u"Düzenle"));
    edit->setObjectName(QStringLiteral("shift_card_edit"));
    connect(edit, &QAction::triggered, this, &ShiftDayCard::editRequested);
    // Delete is drawn in red: an entry of its own, which triggers the action and closes the menu.
    auto *remove = new QWidgetAction(menu_);
    remove->setObjectName(QStringLiteral("shift_card_delete"));
    remove->setText(tx(u"حذف", u"Delete", u"Sil"));
    auto *entry = new QPushButton(remove->text(), menu_);
    entry->setObjectName(QStringLiteral("shift_card_delete_entry"));
    entry->setFlat(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setStyleSheet(QStringLiteral("QPushButton { color: #F75555; text-align: left; padding: 6px 24px; border: none; }"
                                        "QPushButton:hover { background: rgba(247, 85, 85, 0.08); }"));
    remove->setDefaultWidget(entry);
    connect(entry, &QPushButton::clicked, menu_, [this, remove] {
        menu_->close();
        remove->trigger();
    });
    connect(remove, &QAction::changed, entry, [entry, remove] { entry->setText(remove->text()); });
    menu_->addAction(remove);
    connect(remove, &QAction::triggered, this, &ShiftDayCard::deleteRequested);
    return menu_;
}

void ShiftDayCard::resizeEvent(QResizeEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    more_->move(rtl ? kPad / 2 : width() - kPad / 2 - more_->width(), kPad);
    QWidget::resizeEvent(event);
}

void ShiftDayCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        if (menu_) {
            const QList<QAction *> actions = menu_->actions();
            actions.at(0)->setText(tx(u"تعديل", u"Edit", u"Düzenle"));
            actions.at(1)->setText(tx(u"حذف", u"Delete", u"Sil"));
        }
        update();
    }
    QWidget::changeEvent(event);
}

void ShiftDayCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(frame, 12, 12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto place = [this, rtl](QRect r) { return rtl ? QRect(width() - r.right() - 1, r.top(), r.width(), r.height()) : r; };

    const TypeColors first = colorsOf(entries_.isEmpty() ? QString() : entries_.first().shift.type);
    const QRect avatar = place(QRect(kPad, kPad + 4, kAvatar, kAvatar));
    p.setPen(Qt::NoPen);
    p.setBrush(first.background);
    p.drawEllipse(avatar);
    QFont bold = font();
    bold.setPixelSize(15);
    bold.setWeight(QFont::DemiBold);
    p.setFont(bold);
    p.setPen(first.foreground);
    p.drawText(avatar, Qt::AlignCenter, avatarText());

    const int textStart = kPad + kAvatar + 10;
    const int textEnd = width() - kPad - 32;
    QString trailing = badgeText();
    const QString hours = hoursText();
    if (!hours.isEmpty())
        trailing = trailing.isEmpty() ? hours : trailing + QStringLiteral(" · ") + hours;
    QFont small = font();
    small.setPixelSize(12);
    const int trailingWidth = trailing.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(trailing) + 8;
    p.setFont(bold);
    p.setPen(pal.color(QPalette::WindowText));
    const QRect nameRect = place(QRect(textStart, kPad, std::max(0, textEnd - textStart - trailingWidth), kHeaderHeight));
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(bold).elidedText(nameText(), Qt::ElideRight, nameRect.width()));
    if (!trailing.isEmpty()) {
        p.setFont(small);
        p.setPen(QColor(Qt::gray));
        p.drawText(place(QRect(textEnd - trailingWidth, kPad, trailingWidth, kHeaderHeight)), Qt::AlignVCenter | Qt::AlignTrailing,
                   trailing);
    }

    const QStringList times = timeTexts();
    const QStringList chips = chipTexts();
    p.setFont(small);
    const QFontMetrics fm(small);
    for (int i = 0; i < times.size(); ++i) {
        const int y = kPad + kHeaderHeight + i * kLineHeight;
        p.setPen(QColor(Qt::gray));
        p.drawText(place(QRect(textStart, y, 18, kLineHeight)), Qt::AlignCenter, QStringLiteral("🕒"));
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(place(QRect(textStart + 22, y, std::max(0, textEnd - textStart - 22), kLineHeight)),
                   Qt::AlignVCenter | Qt::AlignLeading, times.at(i));
        const TypeColors c = colorsOf(entries_.at(i).shift.type);
        const int chipWidth = fm.horizontalAdvance(chips.at(i)) + 16;
        const QRect chip = place(QRect(width() - kPad - chipWidth, y + 3, chipWidth, kLineHeight - 6));
        p.setPen(Qt::NoPen);
        p.setBrush(c.background);
        p.drawRoundedRect(chip, 8, 8);
        p.setPen(c.foreground);
        p.drawText(chip, Qt::AlignCenter, chips.at(i));
    }
}

EmployeeAttendanceSection::EmployeeAttendanceSection(EmployeeShiftController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("employee_attendance_section"));
    build();
    if (controller_) {
        // Changes of one event-loop turn (the shifts, then their totals) draw once.
        connect(&controller_->shifts, &ObservableBase::changed, this, [this] { scheduleRender(Everything); });
        connect(&controller_->totals, &ObservableBase::changed, this, [this] { scheduleRender(TotalsOnly); });
        controller_->startWatchingShifts();
    }
    render();
}

QString EmployeeAttendanceSection::allLabel() { return tx(u"الكل", u"all", u"tümü"); }

QString EmployeeAttendanceSection::periodsBadge(int count)
{
    const QString n = QString::number(count);
    switch (activeLanguage()) {
    case AppLanguage::English: return n + QStringLiteral(" periods");
    case AppLanguage::Turkish: return n + QStringLiteral(" dönem");
    default: return count == 2 ? QStringLiteral("فترتان") : n + QStringLiteral(" فترات");
    }
}

QString EmployeeAttendanceSection::deleteMessage(int count)
{
    if (count <= 1)
        return tx(u"هل أنت متأكد من حذف هذا الدوام؟", u"Are you sure you want to delete this shift?",
                  u"Bu vardiyayı silmek istediğinizden emin misiniz?");
    const QString n = QString::number(count);
    return tx(u"هل تريد حذف دوام هذا الموظف في هذا اليوم بالكامل؟ سيتم حذف ", u"Delete this employee's whole day? ",
              u"Bu çalışanın günü tamamen silinsin mi? ") +
           n + tx(u" فترة.", u" periods will be removed.", u" dönem kaldırılacak.");
}

QStringList EmployeeAttendanceSection::employeeNames(const QList<EmployeeShiftUserEntity> &shifts)
{
    QStringList names;
    QSet<QString> seen;
    for (const EmployeeShiftUserEntity &e : shifts) {
        const QString name = e.user.name.value_or(QString());
        if (name.trimmed().isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        names << name;
    }
    return names;
}

QList<EmployeeAttendanceSection::DayGroup> EmployeeAttendanceSection::_groupByDay(const QList<EmployeeShiftUserEntity> &shifts,
                                                                                  const QString &employeeFilter,
                                                                                  const QString &dayFilter)
{
    QStringList order;
    QHash<QString, QList<const EmployeeShiftUserEntity *>> byDay;
    for (const EmployeeShiftUserEntity &e : shifts) {
        if (!employeeFilter.isEmpty() && e.user.name.value_or(QString()) != employeeFilter)
            continue;
        auto it = byDay.find(e.shift.day);
        if (it == byDay.end()) {
            order << e.shift.day;
            it = byDay.insert(e.shift.day, {});
        }
        it->append(&e);
    }
    QStringList days;
    for (const char *key : kWeekdays)
        if (byDay.contains(QString::fromLatin1(key)))
            days << QString::fromLatin1(key);
    for (const QString &day : order)
        if (!days.contains(day))
            days << day;
    if (!dayFilter.isEmpty() && dayFilter != allLabel()) {
        const QString key = weekdayValueFromLabel(dayFilter, l10n());
        days.removeIf([&key](const QString &d) { return d != key; });
    }
    QList<DayGroup> out;
    for (const QString &day : days) {
        DayGroup group{day, {}};
        QHash<QString, int> at;
        for (const EmployeeShiftUserEntity *e : byDay.value(day)) {
            auto it = at.find(e->shift.employeeId);
            if (it == at.end()) {
                it = at.insert(e->shift.employeeId, int(group.employees.size()));
                group.employees.append(EmployeeDay{e->shift.employeeId, {}});
            }
            group.employees[*it].entries.append(*e);
        }
        out << group;
    }
    return out;
}

void EmployeeAttendanceSection::build()
{
    desktop_ = Responsive::isDesktop(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("attendance_add"));
    add_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(add_, &QToolButton::clicked, this, [this] { openEditor({}); });
    column->addWidget(add_, 0, Qt::AlignLeading);
    filters_ = new QWidget(this);
    filtersSlot_ = new QVBoxLayout(filters_);
    filtersSlot_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(filters_);
    const auto divider = [this] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
        return line;
    };
    column->addWidget(divider());
    totalsBlock_ = new QWidget(this);
    totalsBlock_->setObjectName(QStringLiteral("attendance_totals"));
    totals_ = new QVBoxLayout(totalsBlock_);
    totals_->setContentsMargins(0, 0, 0, 0);
    totals_->setSpacing(4);
    column->addWidget(totalsBlock_);
    column->addWidget(divider());
    scheduleBlock_ = new QWidget(this);
    scheduleBlock_->setObjectName(QStringLiteral("attendance_schedule"));
    schedule_ = new QVBoxLayout(scheduleBlock_);
    schedule_->setContentsMargins(0, 0, 0, 0);
    schedule_->setSpacing(10);
    column->addWidget(scheduleBlock_);
    column->addStretch();
}

void EmployeeAttendanceSection::scheduleRender(int what)
{
    const bool queued = pending_ != 0;
    pending_ |= what;
    if (queued)
        return;
    QTimer::singleShot(0, this, [this] {
        const int what = pending_;
        pending_ = 0;
        if (what & Everything)
            render();
        else if (what & TotalsOnly)
            renderTotals();
    });
}

void EmployeeAttendanceSection::render()
{
    add_->setText(desktop_ ? QStringLiteral("+ ") + tx(u"إضافة موظف للدوام", u"Add an employee to the attendance", u"Çalışanı yoklamaya ekle")
                           : QStringLiteral("+"));
    renderFilters();
    renderTotals();
    renderSchedule();
}

void EmployeeAttendanceSection::renderFilters()
{
    clearLayout(filtersSlot_);
    const QString all = allLabel();
    auto *row = new QWidget(filters_);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    QStringList days{all};
    days += getTranslatedDays(l10n());
    CustomOneSelectDropdown::Options dayOptions;
    dayOptions.hint = all;
    auto *day = new CustomOneSelectDropdown([this](const QString &label) { setDayFilter(label); }, days,
                                            dayFilter_.isEmpty() ? all : dayFilter_, dayOptions, row);
    day->setObjectName(QStringLiteral("attendance_day_filter"));
    h->addWidget(day, 1);
    QStringList names{all};
    names += employeeNames(controller_ ? controller_->shifts.get() : QList<EmployeeShiftUserEntity>());
    CustomOneSelectDropdown::Options nameOptions;
    nameOptions.hint = all;
    auto *employee = new CustomOneSelectDropdown([this](const QString &name) { setEmployeeFilter(name); }, names,
                                                 employeeFilter_.isEmpty() ? all : employeeFilter_, nameOptions, row);
    employee->setObjectName(QStringLiteral("attendance_employee_filter"));
    h->addWidget(employee, 1);
    filtersSlot_->addWidget(row);
}

void EmployeeAttendanceSection::renderTotals()
{
    clearLayout(totals_);
    if (!controller_)
        return;
    for (const EmployeeShiftTotals &t : controller_->totals.get()) {
        auto *line = new QWidget(totalsBlock_);
        line->setObjectName(QStringLiteral("attendance_total_line"));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto *name = new QLabel(t.employeeName, line);
        name->setObjectName(QStringLiteral("attendance_total_name"));
        h->addWidget(name, 1);
        auto *figures = new QLabel(tx(u"ساعات أسبوعية", u"Weekly hours", u"Haftalık saat") + QStringLiteral(": ") +
                                       QString::number(t.weeklyHours, 'f', 1) + QStringLiteral(" · ") +
                                       tx(u"ساعات شهرية متوقّعة", u"Projected monthly hours", u"Öngörülen aylık saat") +
                                       QStringLiteral(": ~") + QString::number(std::round(t.monthlyHours), 'f', 0),
                                   line);
        figures->setObjectName(QStringLiteral("attendance_total_figures"));
        h->addWidget(figures);
        totals_->addWidget(line);
    }
}

void EmployeeAttendanceSection::renderSchedule()
{
    clearLayout(schedule_);
    const QList<EmployeeShiftUserEntity> none;
    const QList<EmployeeShiftUserEntity> &shifts = controller_ ? controller_->shifts.get() : none;
    const QString emptyText = tx(u"إضافة موظف للدوام", u"Add an employee to the attendance", u"Çalışanı yoklamaya ekle");
    const bool anyForEmployee = std::any_of(shifts.cbegin(), shifts.cend(), [this](const EmployeeShiftUserEntity &e) {
        return employeeFilter_.isEmpty() || e.user.name.value_or(QString()) == employeeFilter_;
    });
    const QList<DayGroup> groups = anyForEmployee ? _groupByDay(shifts, employeeFilter_, dayFilter_) : QList<DayGroup>();
    if (groups.isEmpty()) {
        auto *empty = new QWidget(scheduleBlock_);
        empty->setObjectName(QStringLiteral("attendance_empty"));
        auto *v = new QVBoxLayout(empty);
        if (!anyForEmployee) {
            auto *icon = new QLabel(QStringLiteral("📅̸"), empty);
            icon->setObjectName(QStringLiteral("attendance_empty_icon"));
            QFont f = icon->font();
            f.setPixelSize(40);
            icon->setFont(f);
            v->addWidget(icon, 0, Qt::AlignHCenter);
        }
        auto *text = new QLabel(emptyText, empty);
        text->setObjectName(QStringLiteral("attendance_empty_text"));
        v->addWidget(text, 0, Qt::AlignHCenter);
        schedule_->addWidget(empty);
        return;
    }
    const int columns = width() >= 1000 ? 3 : width() >= 640 ? 2 : 1;
    for (const DayGroup &group : groups) {
        auto *header = new QWidget(scheduleBlock_);
        header->setObjectName(QStringLiteral("attendance_day_header"));
        auto *h = new QHBoxLayout(header);
        h->setContentsMargins(0, 4, 0, 0);
        auto *bar = new QFrame(header);
        bar->setFixedSize(4, 20);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(ThemeManager::currentPrimary().name()));
        h->addWidget(bar);
        const QString label = weekdayLabel(group.day, l10n());
        auto *name = new QLabel(label.isEmpty() ? group.day : label, header);
        name->setObjectName(QStringLiteral("attendance_day_name"));
        QFont f = name->font();
        f.setPixelSize(16);
        f.setWeight(QFont::DemiBold);
        name->setFont(f);
        h->addWidget(name);
        auto *count = new QLabel(QString::number(group.employees.size()), header);
        count->setObjectName(QStringLiteral("attendance_day_count"));
        count->setAlignment(Qt::AlignCenter);
        count->setMinimumWidth(24);
        count->setStyleSheet(QStringLiteral("background: rgba(128,128,128,40); border-radius: 10px; padding: 0 6px;"));
        h->addWidget(count);
        h->addStretch();
        schedule_->addWidget(header);
        auto *grid = new QWidget(scheduleBlock_);
        auto *g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(10);
        for (int i = 0; i < group.employees.size(); ++i) {
            auto *card = new ShiftDayCard(group.employees.at(i).entries, grid);
            const QList<EmployeeShiftUserEntity> entries = group.employees.at(i).entries;
            connect(card, &ShiftDayCard::editRequested, this, [this, entries] { openEditor(entries); });
            connect(card, &ShiftDayCard::deleteRequested, this, [this, entries] { startDetached(_confirmDelete(entries), this); });
            g->addWidget(card, i / columns, i % columns, Qt::AlignTop);
        }
        for (int c = 0; c < columns; ++c)
            g->setColumnStretch(c, 1);
        schedule_->addWidget(grid);
    }
}

QList<ShiftDayCard *> EmployeeAttendanceSection::cards() const
{
    return scheduleBlock_->findChildren<ShiftDayCard *>();
}

void EmployeeAttendanceSection::setDayFilter(const QString &label)
{
    dayFilter_ = label == allLabel() ? QString() : label;
    renderFilters();
    renderSchedule();
}

void EmployeeAttendanceSection::setEmployeeFilter(const QString &name)
{
    employeeFilter_ = name == allLabel() ? QString() : name;
    renderFilters();
    renderSchedule();
}

void EmployeeAttendanceSection::openEditor(QList<EmployeeShiftUserEntity> entries)
{
    AddEmployeeAttendanceScreen::open(this, std::move(entries));
}

QCoro::Task<void> EmployeeAttendanceSection::_confirmDelete(QList<EmployeeShiftUserEntity> entries)
{
    QPointer<EmployeeAttendanceSection> self(this);
    ConfirmDialogArgs args;
    args.message = deleteMessage(int(entries.size()));
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const QString title = tx(u"حذف", u"Delete", u"Sil");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    if (!confirmed || !self || !controller_)
        co_return;
    QStringList ids;
    for (const EmployeeShiftUserEntity &e : entries)
        ids << e.shift.id;
    co_await controller_->deleteShifts(ids);
}

void EmployeeAttendanceSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        dayFilter_.clear();
        render();
    }
    QWidget::changeEvent(event);
}

void EmployeeAttendanceSection::resizeEvent(QResizeEvent *event)
{
    const bool desktop = Responsive::isDesktop(this);
    const int columns = event->size().width() >= 1000 ? 3 : event->size().width() >= 640 ? 2 : 1;
    const int before = event->oldSize().width() >= 1000 ? 3 : event->oldSize().width() >= 640 ? 2 : 1;
    if (desktop != desktop_ || columns != before) {
        desktop_ = desktop;
        render();
    }
    QWidget::resizeEvent(event);
}
