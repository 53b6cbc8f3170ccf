/*
 * Draws a weekly shift schedule with two filters, a line of hours per employee and, for each day,
 * a grid of cards with one card per employee. Changes of the controller's shifts and totals are
 * collected into one queued render. Rendering groups the flat shift list by day and employee, then
 * hands each group to a lasting day block, which reuses its cards. Filters leave that data alone:
 * they move blocks and cards between the visible tree and a hidden parking widget. A card emits
 * only edit and delete requests; the section answers them by opening the editor, or by a confirm
 * dialog followed by the controller's delete.
 */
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
#include <QLayoutItem>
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
#include <functional>

namespace {

// Looked up at each call and not stored, so text built after a language change comes from the
// language then active.
const AppLocalizations *l10n() { return &AppLocalizations::forActiveLanguage(); }

// The order in which days are shown. These are the raw values compared with shift.day, not labels,
// so they must stay untranslated.
const char *const kWeekdays[] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};

// The fill and the text colour that belong together for one shift type.
struct TypeColors {
    QColor background;
    QColor foreground;
};

// The colours that tell the shift types apart on avatars and chips.
TypeColors colorsOf(const QString &type)
{
    // The same red serves twice: opaque for the text and at 15% alpha for the fill, so the card's
    // base colour shows through.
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
    // Dark mode and the primary colour are read at each paint, so a repaint is enough to pick up
    // another theme.
    if (type == QStringLiteral("night"))
        return {QColor::fromRgba(isDarkMode() ? 0xFF1B2A4A : 0xFFE8F0FE), ThemeManager::currentPrimary()};
    // Also reached with an empty type, which paintEvent passes for a card without entries.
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

// Pixel measures shared by sizeHint() and paintEvent(). Both must use the same ones, or the
// painted lines no longer fit the fixed height.
constexpr int kPad = 12, kAvatar = 36, kHeaderHeight = 44, kLineHeight = 26;

} // namespace

// The card paints its content itself; the menu button is its only child widget at the start. It
// has no layout, so resizeEvent places the button.
ShiftDayCard::ShiftDayCard(QList<EmployeeShiftUserEntity> entries, QWidget *parent)
    : QWidget(parent), entries_(std::move(entries))
{
    setObjectName(QStringLiteral("shift_day_card"));
    // The rounded frame leaves the corners unpainted, so the widget must not claim to cover every
    // pixel.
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

// Called for a reused card at each fill of its day, so equal entries return early and cost neither
// a new height nor a repaint.
void ShiftDayCard::setEntries(QList<EmployeeShiftUserEntity> entries)
{
    if (entries == entries_)
        return;
    entries_ = std::move(entries);
    // Must follow the assignment, since sizeHint() counts entries_.
    setFixedHeight(sizeHint().height());
    update();
}

// The height grows by one line per entry: three entries give 12 * 2 + 44 + 3 * 26 = 146. The width
// of 240 is only a hint, as the constructor fixes the height alone.
QSize ShiftDayCard::sizeHint() const
{
    return {240, kPad * 2 + kHeaderHeight + int(entries_.size()) * kLineHeight};
}

// The first entry speaks for the whole card, because the section groups entries by employee. A
// missing or empty name gives the translated placeholder.
QString ShiftDayCard::nameText() const
{
    const QString name = entries_.isEmpty() ? QString() : entries_.first().user.name.value_or(QString());
    return name.isEmpty() ? tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı") : name;
}

// Trimmed before the first character is taken, so " ali" gives "A"; with nothing left it is "?".
QString ShiftDayCard::avatarText() const
{
    const QString name = entries_.isEmpty() ? QString() : entries_.first().user.name.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

QString ShiftDayCard::badgeText() const
{
    return entries_.size() > 1 ? EmployeeAttendanceSection::periodsBadge(int(entries_.size())) : QString();
}

// Adds the planned hours of all entries: 8 and 4.5 read "12.5 h" in English. A sum of zero gives
// an empty string, which paintEvent leaves out together with its separator.
QString ShiftDayCard::hoursText() const
{
    double hours = 0;
    for (const EmployeeShiftUserEntity &e : entries_)
        hours += shiftPlannedHours(e.shift.type, e.shift.startTime, e.shift.endTime);
    return hours > 0 ? QString::number(hours, 'f', 1) + QLatin1Char(' ') + hourMark() : QString();
}

// One text per entry, in entry order. paintEvent uses the same index for these texts, for
// chipTexts() and for entries_, so none of them may skip an entry.
QStringList ShiftDayCard::timeTexts() const
{
    QStringList out;
    for (const EmployeeShiftUserEntity &e : entries_) {
        const QString start = formatShiftTime12h(e.shift.startTime, l10n());
        const QString end = formatShiftTime12h(e.shift.endTime, l10n());
        // The dash needs both ends to be without minutes; with only one of them the range is still
        // written.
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

// Built once and then returned as it is. changeEvent finds the actions by position, so Edit must
// stay first and Delete second.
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
    // The menu closes first, so the popup is gone before deleteRequested leads to the confirm
    // dialog.
    connect(entry, &QPushButton::clicked, menu_, [this, remove] {
        menu_->close();
        remove->trigger();
    });
    // The button holds only a copy of the action's text. This carries a new translation, set on
    // the action in changeEvent, over to what is seen.
    connect(remove, &QAction::changed, entry, [entry, remove] { entry->setText(remove->text()); });
    menu_->addAction(remove);
    connect(remove, &QAction::triggered, this, &ShiftDayCard::deleteRequested);
    return menu_;
}

// Mirrors the button by hand, since no layout does it: at a width of 300 its left edge is 300 - 6
// - 28 = 266, or 6 from right to left.
void ShiftDayCard::resizeEvent(QResizeEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    more_->move(rtl ? kPad / 2 : width() - kPad / 2 - more_->width(), kPad);
    QWidget::resizeEvent(event);
}

void ShiftDayCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // A menu not made yet needs nothing, as menu() takes the active language when it builds
        // it. The painted texts are computed in paintEvent, so update() renews them.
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
    // Moved in by half a pixel so that the one-pixel outline falls on whole pixels inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(frame, 12, 12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions below are written for left to right and mirrored here. QRect::right() is the last
    // column inside the rectangle, hence the extra 1: at a width of 300 the avatar at 12..47 moves
    // to 300 - 47 - 1 = 252, again 12 from the edge.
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
    // The 32 pixels keep the header text clear of the menu button: at a width of 300 the text ends
    // at 256 and the button starts at 266.
    const int textEnd = width() - kPad - 32;
    QString trailing = badgeText();
    const QString hours = hoursText();
    if (!hours.isEmpty())
        trailing = trailing.isEmpty() ? hours : trailing + QStringLiteral(" · ") + hours;
    QFont small = font();
    small.setPixelSize(12);
    // The badge and hours take their width first, with 8 pixels of gap; the name gets the rest and
    // is elided. The bounds at zero keep a very narrow card from asking for a negative width.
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
        // Entry lines start below the header: the first at 12 + 44 = 56, the second at 82.
        // sizeHint() reserves exactly these lines.
        const int y = kPad + kHeaderHeight + i * kLineHeight;
        p.setPen(QColor(Qt::gray));
        p.drawText(place(QRect(textStart, y, 18, kLineHeight)), Qt::AlignCenter, QStringLiteral("🕒"));
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(place(QRect(textStart + 22, y, std::max(0, textEnd - textStart - 22), kLineHeight)),
                   Qt::AlignVCenter | Qt::AlignLeading, times.at(i));
        const TypeColors c = colorsOf(entries_.at(i).shift.type);
        // The chip is as wide as its text plus 8 pixels on each side. It is placed from the card's
        // padding and not from textEnd, because the menu button takes room only in the header.
        const int chipWidth = fm.horizontalAdvance(chips.at(i)) + 16;
        const QRect chip = place(QRect(width() - kPad - chipWidth, y + 3, chipWidth, kLineHeight - 6));
        p.setPen(Qt::NoPen);
        p.setBrush(c.background);
        p.drawRoundedRect(chip, 8, 8);
        p.setPen(c.foreground);
        p.drawText(chip, Qt::AlignCenter, chips.at(i));
    }
}

namespace {

// A widget leaves the tree at once and is deleted on a later turn: it may be the sender of the
// signal being handled.
void discard(QWidget *w)
{
    // Losing its parent also takes the widget out of the layout that held it, so callers need not
    // remove it there.
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// A width of 639 gives one column, 640 two and 1000 three. renderSchedule and resizeEvent must
// both ask here, or a resize could pass a limit without a new grid.
int columnsFor(int width) { return width >= 1000 ? 3 : width >= 640 ? 2 : 1; }

} // namespace

// One day of the schedule: its heading and a grid of one card per employee. Kept while the day has
// entries: a day filter takes it out of the section and brings it back as it was, and a new list
// changes only the cards whose entries changed, so neither builds the week again.
class ShiftDayBlock : public QWidget {
public:
    using MakeCard = std::function<ShiftDayCard *(const QList<EmployeeShiftUserEntity> &, QWidget *)>;

    // Builds only the frame. Heading, count, bar colour and cards all come from fill(), which must
    // run before the block shows anything useful.
    ShiftDayBlock(QString day, QWidget *parent) : QWidget(parent), day_(std::move(day))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto *header = new QWidget(this);
        header->setObjectName(QStringLiteral("attendance_day_header"));
        auto *h = new QHBoxLayout(header);
        h->setContentsMargins(0, 4, 0, 0);
        bar_ = new QFrame(header);
        bar_->setFixedSize(4, 20);
        h->addWidget(bar_);
        name_ = new QLabel(header);
        name_->setObjectName(QStringLiteral("attendance_day_name"));
        QFont f = name_->font();
        f.setPixelSize(16);
        f.setWeight(QFont::DemiBold);
        name_->setFont(f);
        h->addWidget(name_);
        count_ = new QLabel(header);
        count_->setObjectName(QStringLiteral("attendance_day_count"));
        count_->setAlignment(Qt::AlignCenter);
        count_->setMinimumWidth(24);
        count_->setStyleSheet(QStringLiteral("background: rgba(128,128,128,40); border-radius: 10px; padding: 0 6px;"));
        h->addWidget(count_);
        h->addStretch();
        column->addWidget(header);
        grid_ = new QWidget(this);
        column->addWidget(grid_);
    }

    // The cards in the grid, in display order; those waiting in the parking widget are not among
    // them.
    const QList<ShiftDayCard *> &cards() const { return shown_; }

    // Shows the group's employees in its order, each on the card it had (made when new, given its
    // entries when they changed). A card left out waits in parked while an employee filter hides it,
    // else it goes.
    void fill(const EmployeeAttendanceSection::DayGroup &group, int columns, bool filtered, QWidget *parked, const MakeCard &make)
    {
        // A day value without a weekday label is shown as it is, so its entries still have a
        // heading.
        const QString label = weekdayLabel(day_, l10n());
        setTextIfChanged(name_, label.isEmpty() ? day_ : label);
        // Counts employees, not periods: one person with three periods that day counts as 1.
        setTextIfChanged(count_, QString::number(group.employees.size()));
        const QString color = ThemeManager::currentPrimary().name();
        // Setting a style sheet makes Qt style the widget again, so it is set only when the
        // primary colour differs from the last one used.
        if (color != barColor_) {
            barColor_ = color;
            bar_->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color));
        }
        QList<ShiftDayCard *> next;
        next.reserve(group.employees.size());
        QSet<QString> ids;
        for (const EmployeeAttendanceSection::EmployeeDay &e : group.employees) {
            ids.insert(e.employeeId);
            // The lookup inserts a null pointer for a new employee, and the reference lets the new
            // card be stored in that slot. It must not be kept past this turn of the loop, as
            // another insertion may move the slots.
            ShiftDayCard *&card = byEmployee_[e.employeeId];
            if (!card) {
                card = make(e.entries, grid_);
            } else {
                // The card was parked by an employee filter. Changing its parent hides it, so it
                // is shown again further down.
                if (card->parentWidget() != grid_)
                    card->setParent(grid_);
                card->setEntries(e.entries);
            }
            next << card;
        }
        for (auto it = byEmployee_.begin(); it != byEmployee_.end();) {
            // While an employee filter is on, absence from the group does not tell whether the
            // person still has entries, so the card is kept. The next fill without a filter sees
            // the full group and drops those that are really gone.
            if (ids.contains(it.key())) {
                ++it;
            } else if (filtered) {
                if (it.value()->parentWidget() != parked)
                    it.value()->setParent(parked);
                ++it;
            } else {
                discard(it.value());
                it = byEmployee_.erase(it);
            }
        }
        // Compares the card pointers in order. Changed entries were already given to the cards
        // above, so the same cards in the same number of columns need no new grid.
        if (next == shown_ && columns == columns_)
            return;
        // A new grid: the old one would keep the rows of a longer list.
        delete cells_;
        // A widget takes only one layout, so the old one had to go first. Deleting a layout leaves
        // its widgets alive; the cards belong to grid_.
        cells_ = new QGridLayout(grid_);
        cells_->setContentsMargins(0, 0, 0, 0);
        cells_->setSpacing(10);
        // Fills row by row: with three columns, card 4 lands in row 1, column 1, both counted from
        // zero.
        for (int i = 0; i < next.size(); ++i)
            cells_->addWidget(next.at(i), i / columns, i % columns, Qt::AlignTop);
        for (int c = 0; c < columns; ++c)
            cells_->setColumnStretch(c, 1);
        // Cards shown one by one would each lay the shown schedule out again: the grid shows them at once.
        const bool regridShown = grid_->isVisible();
        if (regridShown)
            grid_->hide();
        // isHidden() tells the card's own state, not that of the hidden grid. Cards already in use
        // are left alone; those new or back from parking are hidden until shown explicitly.
        for (ShiftDayCard *card : next)
            if (card->isHidden())
                card->show();
        if (regridShown)
            grid_->show();
        shown_ = next;
        columns_ = columns;
    }

private:
    // The raw day value, as in shift.day; the translated heading is worked out anew in fill().
    const QString day_;
    QFrame *bar_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *count_ = nullptr;
    QWidget *grid_ = nullptr;
    QGridLayout *cells_ = nullptr;
    QString barColor_;
    // Every card this block keeps, by employee id, including those parked by an employee filter.
    // shown_ holds just the ones in the grid.
    QHash<QString, ShiftDayCard *> byEmployee_;
    QList<ShiftDayCard *> shown_;
    // Zero matches no result of columnsFor(), so the first fill() always builds a grid.
    int columns_ = 0;
};

// Works without a controller too: the section then renders as empty. The first render is direct,
// so the page has its content before the event loop turns.
EmployeeAttendanceSection::EmployeeAttendanceSection(EmployeeShiftController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("employee_attendance_section"));
    build();
    if (controller_) {
        // Changes of one event-loop turn (the shifts, then their totals) draw once.
        connect(&controller_->shifts, &ObservableBase::changed, this, [this] { scheduleRender(Everything); });
        // New totals touch only the lines of hours, while new shifts also affect the names in the
        // filter and the schedule.
        connect(&controller_->totals, &ObservableBase::changed, this, [this] { scheduleRender(TotalsOnly); });
        // Started after the connections, so that a change raised by the start itself is not
        // missed.
        controller_->startWatchingShifts();
    }
    render();
}

EmployeeAttendanceSection::~EmployeeAttendanceSection() = default;

// Both drop-downs offer this text as their first choice, and the filter setters turn it into an
// empty filter.
QString EmployeeAttendanceSection::allLabel() { return tx(u"الكل", u"all", u"tümü"); }

// Arabic has a dual form, so two periods are one word without a number, while three read as the
// number and the plural.
QString EmployeeAttendanceSection::periodsBadge(int count)
{
    const QString n = QString::number(count);
    switch (activeLanguage()) {
    case AppLanguage::English: return n + QStringLiteral(" periods");
    case AppLanguage::Turkish: return n + QStringLiteral(" dönem");
    default: return count == 2 ? QStringLiteral("فترتان") : n + QStringLiteral(" فترات");
    }
}

// Three periods read "Delete this employee's whole day? 3 periods will be removed." One or none
// gives the question about a single shift.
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

// Names in order of first appearance, without blanks or repeats. The employee filter compares
// names and not ids, so employees with the same name share one choice.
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

// Groups in two passes: entries by day, then each day's entries by employee. An empty filter lets
// everything through. Days come in weekday order, while employees and their periods keep the order
// of the shift list.
QList<EmployeeAttendanceSection::DayGroup> EmployeeAttendanceSection::_groupByDay(const QList<EmployeeShiftUserEntity> &shifts,
                                                                                  const QString &employeeFilter,
                                                                                  const QString &dayFilter)
{
    QStringList order;
    // Holds pointers into shifts, which outlives the call, so an entry is copied only once, into
    // its final group.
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
    // Known weekdays come first in the order of kWeekdays, then other values as they first
    // appeared: Monday, "X", Saturday becomes Saturday, Monday, "X".
    QStringList days;
    for (const char *key : kWeekdays)
        if (byDay.contains(QString::fromLatin1(key)))
            days << QString::fromLatin1(key);
    for (const QString &day : order)
        if (!days.contains(day))
            days << day;
    if (!dayFilter.isEmpty() && dayFilter != allLabel()) {
        // The filter is a label of the active language and has to be turned back into the raw
        // value before it can be compared.
        const QString key = weekdayValueFromLabel(dayFilter, l10n());
        days.removeIf([&key](const QString &d) { return d != key; });
    }
    QList<DayGroup> out;
    for (const QString &day : days) {
        DayGroup group{day, {}};
        // Maps an employee id to an index and not to a pointer, as appending can move the list's
        // elements. Periods need not be adjacent: A, B, A gives A with two entries and B with one.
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

// Makes the lasting frame, once. The render methods later fill its filter, totals and schedule
// parts separately, so each can be renewed without the others.
void EmployeeAttendanceSection::build()
{
    // Remembered so that resizeEvent can tell when the layout kind changes.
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

// Gathers requests as flags: the first one queues a timer, later ones of the same turn only add
// their flag. New shifts followed by new totals thus give a single render().
void EmployeeAttendanceSection::scheduleRender(int what)
{
    const bool queued = pending_ != 0;
    pending_ |= what;
    if (queued)
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before drawing, so a change raised during the render queues another turn and is
        // not lost. The timer is bound to this, so it does not fire once the section is destroyed.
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

// Builds both drop-downs anew, since the language and the list of names may have changed. The
// filter setters avoid this and only set the value of a drop-down that exists.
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
    dayDropdown_ = day;
    h->addWidget(day, 1);
    QStringList names{all};
    // Taken from all shifts, not the filtered ones, so the other names can still be chosen while a
    // filter is on.
    names += employeeNames(controller_ ? controller_->shifts.get() : QList<EmployeeShiftUserEntity>());
    CustomOneSelectDropdown::Options nameOptions;
    nameOptions.hint = all;
    auto *employee = new CustomOneSelectDropdown([this](const QString &name) { setEmployeeFilter(name); }, names,
                                                 employeeFilter_.isEmpty() ? all : employeeFilter_, nameOptions, row);
    employee->setObjectName(QStringLiteral("attendance_employee_filter"));
    employeeDropdown_ = employee;
    h->addWidget(employee, 1);
    filtersSlot_->addWidget(row);
}

void EmployeeAttendanceSection::renderTotals()
{
    const QList<EmployeeShiftTotals> none;
    const QList<EmployeeShiftTotals> &totals = controller_ ? controller_->totals.get() : none;
    // The lines stay and take the new figures: lines shown anew would each lay the section out again.
    while (totalLines_.size() > totals.size())
        discard(totalLines_.takeLast().line);
    // False while the section is not on screen yet; the block is then neither hidden nor shown
    // here, and its visibility stays with its parent.
    const bool adding = totalLines_.size() < totals.size() && totalsBlock_->isVisible();
    if (adding)
        totalsBlock_->hide();
    while (totalLines_.size() < totals.size()) {
        TotalLine t;
        t.line = new QWidget(totalsBlock_);
        t.line->setObjectName(QStringLiteral("attendance_total_line"));
        auto *h = new QHBoxLayout(t.line);
        h->setContentsMargins(0, 0, 0, 0);
        t.name = new QLabel(t.line);
        t.name->setObjectName(QStringLiteral("attendance_total_name"));
        h->addWidget(t.name, 1);
        t.figures = new QLabel(t.line);
        t.figures->setObjectName(QStringLiteral("attendance_total_figures"));
        h->addWidget(t.figures);
        totals_->addWidget(t.line);
        t.line->show();
        totalLines_.append(t);
    }
    if (adding)
        totalsBlock_->show();
    // Lines are matched to totals by position, not by employee, so another order only rewrites
    // texts.
    for (qsizetype i = 0; i < totals.size(); ++i) {
        const EmployeeShiftTotals &t = totals.at(i);
        setTextIfChanged(totalLines_.at(i).name, t.employeeName);
        // Weekly hours keep one decimal and the projection is rounded to whole hours: 40 and 173.3
        // read "40.0" and "~173".
        setTextIfChanged(totalLines_.at(i).figures, tx(u"ساعات أسبوعية", u"Weekly hours", u"Haftalık saat") + QStringLiteral(": ") +
                                                        QString::number(t.weeklyHours, 'f', 1) + QStringLiteral(" · ") +
                                                        tx(u"ساعات شهرية متوقّعة", u"Projected monthly hours", u"Öngörülen aylık saat") +
                                                        QStringLiteral(": ~") + QString::number(std::round(t.monthlyHours), 'f', 0));
    }
}

// Brings the day blocks in line with the shifts and both filters: fills the shown ones, drops
// those without entries, places the rest in order and adds a note when none is shown.
void EmployeeAttendanceSection::renderSchedule()
{
    const QList<EmployeeShiftUserEntity> none;
    const QList<EmployeeShiftUserEntity> &shifts = controller_ ? controller_->shifts.get() : none;
    const QString emptyText = tx(u"إضافة موظف للدوام", u"Add an employee to the attendance", u"Çalışanı yoklamaya ekle");
    const bool anyForEmployee = std::any_of(shifts.cbegin(), shifts.cend(), [this](const EmployeeShiftUserEntity &e) {
        return employeeFilter_.isEmpty() || e.user.name.value_or(QString()) == employeeFilter_;
    });
    // Every day of the employee filter: the blocks of the days the day filter hides are kept.
    const QList<DayGroup> days = anyForEmployee ? _groupByDay(shifts, employeeFilter_, QString()) : QList<DayGroup>();
    // Empty means that no day is picked; otherwise the raw value behind the chosen label.
    const QString picked = dayFilter_.isEmpty() || dayFilter_ == allLabel() ? QString() : weekdayValueFromLabel(dayFilter_, l10n());
    const bool filtered = !employeeFilter_.isEmpty();
    const int columns = columnsFor(width());
    QSet<QString> present;
    QList<ShiftDayBlock *> shown;
    for (const DayGroup &group : days) {
        // Recorded before the day filter is applied, so a block that is merely hidden is not taken
        // for a day without entries.
        present.insert(group.day);
        if (!picked.isEmpty() && group.day != picked)
            continue;
        // A null slot means that the day has no block yet. Days skipped above are not filled;
        // picking one renders the schedule again, which fills its block before showing it.
        ShiftDayBlock *&block = blocks_[group.day];
        if (!block)
            block = new ShiftDayBlock(group.day, scheduleBlock_);
        block->fill(group, columns, filtered, parked(),
                    [this](const QList<EmployeeShiftUserEntity> &entries, QWidget *parent) { return makeCard(entries, parent); });
        shown << block;
    }
    // A day without entries goes, unless only the employee filter hides it.
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (filtered || present.contains(it.key())) {
            ++it;
        } else {
            // Removed here as well, or placeBlocks would move the discarded block into the parking
            // widget. If only that day went, placed_ now equals the shown list and nothing is laid
            // out again.
            placed_.removeOne(it.value());
            discard(it.value());
            it = blocks_.erase(it);
        }
    }
    placeBlocks(shown);
    if (empty_) {
        discard(empty_);
        empty_ = nullptr;
    }
    if (!shown.isEmpty())
        return;
    empty_ = new QWidget(scheduleBlock_);
    empty_->setObjectName(QStringLiteral("attendance_empty"));
    auto *v = new QVBoxLayout(empty_);
    // The icon appears only when the employee filter leaves no entries at all. When entries exist
    // but the picked day has none, the text stands alone.
    if (!anyForEmployee) {
        auto *icon = new QLabel(QStringLiteral("📅̸"), empty_);
        icon->setObjectName(QStringLiteral("attendance_empty_icon"));
        QFont f = icon->font();
        f.setPixelSize(40);
        icon->setFont(f);
        v->addWidget(icon, 0, Qt::AlignHCenter);
    }
    auto *text = new QLabel(emptyText, empty_);
    text->setObjectName(QStringLiteral("attendance_empty_text"));
    v->addWidget(text, 0, Qt::AlignHCenter);
    schedule_->addWidget(empty_);
}

// Puts the blocks into the schedule in the given order; the same blocks in the same order return
// at once.
void EmployeeAttendanceSection::placeBlocks(const QList<ShiftDayBlock *> &blocks)
{
    if (blocks == placed_)
        return;
    // Deletes only the layout's items; the blocks themselves stay alive under their parent.
    while (QLayoutItem *item = schedule_->takeAt(0))
        delete item;
    for (ShiftDayBlock *block : placed_)
        if (!blocks.contains(block))
            block->setParent(parked());
    for (ShiftDayBlock *block : blocks) {
        if (block->parentWidget() != scheduleBlock_)
            block->setParent(scheduleBlock_);
        schedule_->addWidget(block);
        // A block that is new or comes from parking is hidden after joining its parent, so it
        // needs an explicit show.
        if (block->isHidden())
            block->show();
    }
    placed_ = blocks;
}

// A parentless widget that is not shown, made at first need. Blocks and cards placed under it stay
// hidden but keep their state, and they are destroyed with it when the section goes.
QWidget *EmployeeAttendanceSection::parked()
{
    if (!parked_)
        parked_ = std::make_unique<QWidget>();
    return parked_.get();
}

ShiftDayCard *EmployeeAttendanceSection::makeCard(const QList<EmployeeShiftUserEntity> &entries, QWidget *parent)
{
    auto *card = new ShiftDayCard(entries, parent);
    // The card's entries when it is used: a new list may have changed them since.
    connect(card, &ShiftDayCard::editRequested, this, [this, card] { openEditor(card->entries()); });
    connect(card, &ShiftDayCard::deleteRequested, this, [this, card] { startDetached(_confirmDelete(card->entries()), this); });
    return card;
}

// Follows placed_, so cards of days hidden by the day filter are left out.
QList<ShiftDayCard *> EmployeeAttendanceSection::cards() const
{
    QList<ShiftDayCard *> out;
    for (const ShiftDayBlock *block : placed_)
        out += block->cards();
    return out;
}

void EmployeeAttendanceSection::setDayFilter(const QString &label)
{
    // The "all" choice is stored as an empty string, which does not depend on the language.
    dayFilter_ = label == allLabel() ? QString() : label;
    // The drop-down shows the pick; the other one and its names stay as they are.
    if (dayDropdown_)
        dayDropdown_->setValue(dayFilter_.isEmpty() ? allLabel() : dayFilter_);
    else
        renderFilters();
    renderSchedule();
}

void EmployeeAttendanceSection::setEmployeeFilter(const QString &name)
{
    // Cards and blocks that no longer match are kept, so going back to "all" brings them back
    // without building them again.
    employeeFilter_ = name == allLabel() ? QString() : name;
    if (employeeDropdown_)
        employeeDropdown_->setValue(employeeFilter_.isEmpty() ? allLabel() : employeeFilter_);
    else
        renderFilters();
    renderSchedule();
}

// An empty list comes from the add button; a card passes all periods of its employee for that day.
void EmployeeAttendanceSection::openEditor(QList<EmployeeShiftUserEntity> entries)
{
    AddEmployeeAttendanceScreen::open(this, std::move(entries));
}

// Takes the entries by value: the dialog can stay open while a new list changes or removes the
// card they came from. What was confirmed is what gets deleted.
QCoro::Task<void> EmployeeAttendanceSection::_confirmDelete(QList<EmployeeShiftUserEntity> entries)
{
    // The section can be destroyed while the dialog is awaited. Self must be tested before
    // controller_, which is a member and is read through this.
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
        // The filter holds a label of the old language, which would not match in the new one, so
        // it goes back to all days. The employee filter is a name and stays.
        dayFilter_.clear();
        render();
    }
    QWidget::changeEvent(event);
}

void EmployeeAttendanceSection::resizeEvent(QResizeEvent *event)
{
    const bool desktop = Responsive::isDesktop(this);
    const int columns = columnsFor(event->size().width());
    const int before = columnsFor(event->oldSize().width());
    // Renders only when a limit is crossed: from 700 to 900 pixels both sides give two columns,
    // from 900 to 1000 the count goes from two to three.
    if (desktop != desktop_ || columns != before) {
        // Set before render(), which chooses the add button's text by it.
        desktop_ = desktop;
        render();
    }
    QWidget::resizeEvent(event);
}
