/*
 * Lets the user choose a period of days in a calendar panel and hands it back through a coroutine.
 * Taps and month steps change the two optional ends and the shown month, and refresh then copies
 * that state into the labels, the grid and the Save button. Saving closes the modal layer with a
 * list of two dates, which showDateRangePicker turns back into a range; closing without such a
 * list gives no range.
 */
#include "core/widgets/date_range_picker.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/clock.h"
#include "core/widgets/calendar_arrow.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>


namespace {
QString dayText(QDate d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// A last day before the first is replaced by the first, which leaves a single day to choose and
// keeps first_ <= last_ for the checks below.
DateRangePickerPanel::DateRangePickerPanel(QDate firstDay, QDate lastDay, std::optional<DateRange> initialRange, QWidget *parent)
    : QWidget(parent), first_(firstDay), last_(lastDay < firstDay ? firstDay : lastDay)
{
    setObjectName(QStringLiteral("date_range_picker"));
    setMaximumWidth(380);
    // A half-valid initial range is ignored as a whole. With bounds 5 to 20 March, a range of 1 to
    // 10 March opens as 5 to 10 March; a reversed one is swapped so that the start never follows
    // the end.
    if (initialRange && initialRange->start.isValid() && initialRange->end.isValid()) {
        QDate s = CustomCalenderWidget::_clampToBounds(initialRange->start, first_, last_);
        QDate e = CustomCalenderWidget::_clampToBounds(initialRange->end, first_, last_);
        if (e < s)
            std::swap(s, e);
        start_ = s;
        end_ = e;
    }
    const QDate opening = start_ ? *start_ : CustomCalenderWidget::_clampToBounds(Clock::now().date(), first_, last_);
    // month_ is kept on the first of its month, so that changeMonth can compare whole months.
    month_ = QDate(opening.year(), opening.month(), 1);

    QVBoxLayout *column = nullptr;
    title_ = CustomCalenderWidget::panelTitle(this, &column);
    column->addSpacing(6);
    rangeText_ = new QLabel(this);
    rangeText_->setObjectName(QStringLiteral("date_range_text"));
    column->addWidget(rangeText_);
    column->addSpacing(10);

    auto *header = new QHBoxLayout;
    auto tile = [this](const QString &name) {
        auto *b = new QPushButton(this);
        b->setObjectName(name);
        b->setFixedSize(32, 32);
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        return b;
    };
    prev_ = tile(QStringLiteral("date_range_previous"));
    next_ = tile(QStringLiteral("date_range_next"));
    monthLabel_ = new QLabel(this);
    monthLabel_->setObjectName(QStringLiteral("date_range_month"));
    monthLabel_->setAlignment(Qt::AlignCenter);
    header->addWidget(prev_);
    header->addWidget(monthLabel_, 1);
    header->addWidget(next_);
    column->addLayout(header);
    column->addSpacing(8);

    auto *grid = new CalendarMonthGrid(this);
    // The grid asks for the ends through this function instead of holding them, so a change of
    // start_ or end_ shows only after a repaint, which refresh requests.
    grid->rangeEnds = [this] { return std::make_pair(start_, end_); };
    grid_ = grid;
    grid_->setObjectName(QStringLiteral("date_range_grid"));
    grid_->setMinimumHeight(28 + 6 * 36);
    grid_->setDateRange(first_, last_);
    column->addWidget(grid_);
    column->addSpacing(14);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // Both buttons start without text; retranslate fills it in.
    cancel_ = new CustomButton({QString(), [this] { cancel(); }, ColorsManager::white(), ColorsManager::grayLight500(), 14, true,
                                ColorsManager::grayScaleLight100()},
                               this);
    cancel_->setObjectName(QStringLiteral("date_range_cancel"));
    save_ = new CustomButton({QString(), [this] { save(); }, QColor(), ColorsManager::white(), 14}, this);
    save_->setObjectName(QStringLiteral("date_range_save"));
    for (CustomButton *b : {cancel_, save_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(42);
        actions->addWidget(b, 1);
    }
    column->addLayout(actions);

    connect(prev_, &QPushButton::clicked, this, [this] { changeMonth(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { changeMonth(+1); });
    connect(grid_, &QCalendarWidget::clicked, this, [this](QDate d) { tapDay(d); });
    // Comes last because it writes to the title, the buttons and the grid, and through refresh to
    // the remaining widgets, all of which must exist by then.
    retranslate();
}

std::optional<DateRange> DateRangePickerPanel::range() const
{
    if (!start_ || !end_)
        return std::nullopt;
    return DateRange{*start_, *end_};
}

// With only a start of the 5th, a tap on the 9th completes 5 to 9, a tap on the 5th again gives a
// one-day range, and a tap on the 3rd becomes the new start. Once both ends are set, the next
// accepted tap starts over. Returns false, with nothing changed, for a refused day.
bool DateRangePickerPanel::tapDay(QDate day)
{
    if (!day.isValid() || day < first_ || day > last_)
        return false;
    if (!start_ || end_ || day < *start_) {
        start_ = day;
        end_.reset();
    } else {
        end_ = day;
    }
    // The tapped day may belong to a month other than the shown one; the page follows it.
    if (day.month() != month_.month() || day.year() != month_.year())
        month_ = QDate(day.year(), day.month(), 1);
    refresh();
    return true;
}

// Steps beyond the bounds stop at the nearest allowed month. The bounds are reduced to the first
// of their months because month_ is too: with a first day of 15 March, 1 March would otherwise
// count as too early and March could not be reached.
void DateRangePickerPanel::changeMonth(int n)
{
    const QDate candidate = month_.addMonths(n);
    const QDate firstMonth(first_.year(), first_.month(), 1);
    const QDate lastMonth(last_.year(), last_.month(), 1);
    month_ = candidate < firstMonth ? firstMonth : (candidate > lastMonth ? lastMonth : candidate);
    refresh();
}

void DateRangePickerPanel::refresh()
{
    // Turns the page without changing the calendar's own selected date; the range lives in start_
    // and end_.
    grid_->setCurrentPage(month_.year(), month_.month());
    monthLabel_->setText(activeLanguageLocale().standaloneMonthName(month_.month(), QLocale::LongFormat) + QLatin1Char(' ')
                         + QString::number(month_.year()));
    prev_->setText(calendarArrow(true, layoutDirection()));
    next_->setText(calendarArrow(false, layoutDirection()));
    const QString from = start_ ? dayText(*start_) : tx(u"البداية", u"Start", u"Başlangıç");
    const QString to = end_ ? dayText(*end_) : tx(u"النهاية", u"End", u"Bitiş");
    // the two dates keep their own order inside a right-to-left line
    rangeText_->setText(QStringLiteral("\u2066") + from + QStringLiteral("\u2069 – \u2066") + to + QStringLiteral("\u2069"));
    save_->setEnabled(range().has_value());
    grid_->update();
    // The day cells are painted in the viewport of the calendar's inner table view, and the
    // calendar does not know that the range ends changed, so the viewport is asked to repaint too.
    if (auto *view = grid_->findChild<QTableView *>())
        view->viewport()->update();
}

void DateRangePickerPanel::retranslate()
{
    title_->setText(tx(u"تحديد الفترة", u"Select range", u"Aralık Seç"));
    cancel_->setText(tx(u"إلغاء", u"Cancel", u"İptal"));
    save_->setText(tx(u"حفظ", u"Save", u"Kaydet"));
    for (CustomButton *b : {cancel_, save_})
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid_->setLocale(activeLanguageLocale());
    // Set after the locale, which brings its own first day of the week, so that weeks start on
    // Sunday in every language.
    grid_->setFirstDayOfWeek(Qt::Sunday);
    refresh();
}

void DateRangePickerPanel::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The direction matters as well as the language, because refresh chooses the arrows of the
    // month buttons by it.
    if (e->type() == QEvent::LanguageChange || e->type() == QEvent::LayoutDirectionChange)
        retranslate();
}

void DateRangePickerPanel::paintEvent(QPaintEvent *)
{
    CustomCalenderWidget::paintPanel(this, 28);
}

void DateRangePickerPanel::save()
{
    const std::optional<DateRange> chosen = range();
    if (!chosen)
        return;
    // The order, start then end, is what showDateRangePicker relies on when it unpacks the list.
    ModalLayer::close(this, QVariant::fromValue(QList<QDate>{chosen->start, chosen->end}));
}

void DateRangePickerPanel::cancel()
{
    ModalLayer::close(this);
}

QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget *context, QDate firstDay, QDate lastDay,
                                                          std::optional<DateRange> initialRange, bool rightToLeft)
{
    auto *panel = new DateRangePickerPanel(firstDay, lastDay, initialRange);
    // A direction set explicitly is not replaced by the parent's; without it the panel inherits
    // one.
    if (rightToLeft)
        panel->setLayoutDirection(Qt::RightToLeft);
    ModalLayer::Options o;
    o.maxWidth = Responsive::isDesktop(context) ? 400 : 420;
    o.margins = QMargins(16, 24, 16, 24);
    o.barrierColor = QColor::fromRgba(0x8A000000);
    const QVariant result = co_await ModalLayer::open(context, panel, o);
    // A close without a value yields an empty list here, which the size check turns into no range.
    const QList<QDate> ends = result.value<QList<QDate>>();
    if (ends.size() != 2 || !ends.at(0).isValid() || !ends.at(1).isValid())
        co_return std::nullopt;
    co_return DateRange{ends.at(0), ends.at(1)};
}
