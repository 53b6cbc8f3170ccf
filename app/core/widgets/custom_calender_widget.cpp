/*
 * Draws a month calendar panel and runs date picking, either inside another widget or as an
 * awaited dialog. selectedDate_ and focusDate_ hold the chosen day and the month on show; the
 * handlers for days, months and years change them, then call refresh(), which pushes them to the
 * grid and the header. Page changes come back from the grid through a signal, and syncing_ tells
 * those caused by the panel from those caused by the user. Save hands the dates to callbacks when
 * embedded, or closes the modal layer with the day that showDialog() awaits.
 */
#include "core/widgets/custom_calender_widget.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/clock.h"
#include "core/widgets/calendar_arrow.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/modal_layer.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {
const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2100, 1, 1);

}

QLocale activeLanguageLocale()
{
    switch (activeLanguage()) {
    case AppLanguage::English:
        return QLocale(QLocale::English);
    case AppLanguage::Turkish:
        return QLocale(QLocale::Turkish);
    default:
        return QLocale(QLocale::Arabic);
    }
}

CalendarMonthGrid::CalendarMonthGrid(QWidget *parent) : QCalendarWidget(parent)
{
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setFirstDayOfWeek(Qt::Sunday);
    setGridVisible(false);
    setDateEditEnabled(false);
    if (auto *view = findChild<QTableView *>()) {
        view->horizontalHeader()->setMinimumSectionSize(10);
        view->setFrameShape(QFrame::NoFrame);
    }
    // weekend days are drawn like every other day
    QTextCharFormat plain;
    plain.setForeground(ColorsManager::blackLight900());
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
}

void CalendarMonthGrid::resizeEvent(QResizeEvent *event)
{
    QCalendarWidget::resizeEvent(event);
    fitDayNames();
}

void CalendarMonthGrid::changeEvent(QEvent *event)
{
    QCalendarWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange)
        fitDayNames();
}

void CalendarMonthGrid::fitDayNames()
{
    // The month view fills the grid (it has no navigation bar), and is laid out after this resize.
    const auto *view = findChild<QTableView *>();
    // A panel at its 360 px maximum leaves 324 px inside the margins, so a column is 46 px and a
    // name may be up to 38 px wide. Under 7 px the column is 0 and the format stays as it is.
    const int column = contentsRect().width() / 7;
    if (column <= 0)
        return;
    QFont bold = view ? view->font() : font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    constexpr int kCellMargins = 8; // the text margins of a cell on both sides, and a little to spare
    bool fit = true;
    // Qt counts days from 1, Monday, to 7, Sunday. One name too wide ends the loop and switches
    // the whole row, so short and one-letter names are never mixed.
    for (int day = 1; day <= 7 && fit; ++day)
        fit = metrics.horizontalAdvance(locale().dayName(day, QLocale::ShortFormat)) + kCellMargins <= column;
    const HorizontalHeaderFormat format = fit ? ShortDayNames : SingleLetterDayNames;
    if (horizontalHeaderFormat() != format)
        setHorizontalHeaderFormat(format);
}

// Paints in layers: white ground, range tint, disc or ring, then the number. The painter is shared
// with the other cells, hence the save() and restore() around it all.
void CalendarMonthGrid::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, ColorsManager::white());
    const bool outside = date < minimumDate() || date > maximumDate();
    const bool neighbour = date.month() != monthShown() || date.year() != yearShown();
    bool selected = date == selectedDate();
    bool today = date == Clock::now().date();
    // In range mode the grid's own selection and today's ring are dropped. Neighbouring days get
    // no mark: on the May page, a range from 28 May to 3 June shows a disc on 28 May and a tint up
    // to 31 May, and nothing on the June days at its end.
    if (rangeEnds) {
        const auto [start, end] = rangeEnds();
        selected = !neighbour && ((start && date == *start) || (end && date == *end));
        today = false;
        if (!neighbour && start && end && date > *start && date < *end) {
            QColor tint = primary;
            tint.setAlphaF(0.14);
            painter->fillRect(QRectF(rect).adjusted(0, 4, 0, -4), tint);
        }
    }
    const QRectF cell = QRectF(rect).adjusted(2, 4, -2, -4);
    const qreal d = std::min(cell.width(), cell.height());
    const QRectF disc(cell.center().x() - d / 2, cell.center().y() - d / 2, d, d);
    QFont f = font();
    setFontPixelSize(f, 13);
    f.setWeight(QFont::Medium);
    QColor text = ColorsManager::blackLight900();
    if (outside)
        text = QColor::fromRgba(0xFFBFBFBF);
    else if (neighbour)
        text = ColorsManager::grayLight300();
    if (selected && !outside) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(primary);
        painter->drawEllipse(disc);
        f.setWeight(QFont::Bold);
        text = ColorsManager::white();
    } else if (today && !outside) {
        painter->setPen(QPen(primary, 1));
        painter->setBrush(Qt::NoBrush);
        // Half a pixel inwards, because the 1 px pen is centred on the outline and would otherwise
        // stick out of the disc.
        painter->drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        f.setWeight(QFont::Bold);
        text = primary;
    }
    painter->setFont(f);
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

// Builds the widgets without captions, connects them, then loads the dates and the captions. The
// last two calls run refresh(), which uses the grid, the month label and both arrows, so these
// must exist before them.
CustomCalenderWidget::CustomCalenderWidget(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("custom_calender"));
    setMaximumWidth(360);
    QVBoxLayout *column = nullptr;
    title_ = panelTitle(this, &column);
    column->addSpacing(14);

    auto *header = new QHBoxLayout;
    auto tile = [this](const QString &name, const QString &glyph) {
        auto *b = new QPushButton(glyph, this);
        b->setObjectName(name);
        b->setFixedSize(32, 32);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:16px;color:%2;font-size:16px;}")
                             .arg(ColorsManager::backgroundLightWhiteColor().name(QColor::HexArgb),
                                  ColorsManager::blackLight900().name(QColor::HexArgb)));
        return b;
    };
    // the arrows point along the reading direction: "previous" is at the start side
    prev_ = tile(QStringLiteral("calendar_previous"), QString());
    next_ = tile(QStringLiteral("calendar_next"), QString());
    month_ = new QPushButton(this);
    month_->setObjectName(QStringLiteral("calendar_month_label"));
    month_->setFlat(true);
    month_->setCursor(Qt::PointingHandCursor);
    QFont mf = month_->font();
    setFontPixelSize(mf, 15);
    mf.setWeight(QFont::DemiBold);
    month_->setFont(mf);
    month_->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    header->addWidget(prev_);
    header->addWidget(month_, 1);
    header->addWidget(next_);
    column->addLayout(header);
    column->addSpacing(8);

    grid_ = new CalendarMonthGrid(this);
    grid_->setObjectName(QStringLiteral("calendar_grid"));
    // 244 px hold the day names and the six week rows a month can need: with weeks from Sunday, 31
    // days that begin on a Saturday end in the sixth row.
    grid_->setMinimumHeight(28 + 6 * 36);
    column->addWidget(grid_);
    column->addSpacing(14);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // The values follow the field order of CustomButton::Args: caption, action, fill, text colour,
    // font size, border, border colour. Save below passes an invalid fill to get the button's own
    // primary colour. Both captions stay empty until retranslate().
    cancel_ = new CustomButton({QString(), [this] { cancel(); }, ColorsManager::white(), ColorsManager::grayLight500(), 14,
                                true, ColorsManager::grayScaleLight100()},
                               this);
    cancel_->setObjectName(QStringLiteral("calendar_cancel"));
    save_ = new CustomButton({QString(), [this] { save(); }, QColor(), ColorsManager::white(), 14}, this);
    save_->setObjectName(QStringLiteral("calendar_save"));
    cancel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cancel_->setFixedHeight(42);
    save_->setFixedHeight(42);
    actions->addWidget(cancel_, 1);
    actions->addWidget(save_, 1);
    column->addLayout(actions);

    connect(prev_, &QPushButton::clicked, this, [this] { changeMonth(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { changeMonth(+1); });
    connect(month_, &QPushButton::clicked, this, &CustomCalenderWidget::openYearPicker);
    connect(grid_, &QCalendarWidget::clicked, this, [this](QDate d) { selectDay(d); });
    // Hears page changes the user makes on the grid itself, such as by wheel or keyboard. Those
    // made by refresh() already come from focusDate_; handling them would overwrite it with the
    // first of the month and call refresh() again.
    connect(grid_, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        if (syncing_)
            return;
        focusDate_ = _clampToBounds(QDate(year, month, 1));
        refresh();
    });

    if (args_.isEmbedded) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 26));
        shadow->setOffset(0, 10);
        shadow->setBlurRadius(22);
        setGraphicsEffect(shadow);
    }
    _syncDatesFromWidget();
    retranslate();
}

QDate CustomCalenderWidget::_firstDay() const
{
    return args_.firstDay && args_.firstDay->isValid() ? *args_.firstDay : kFirstDay;
}

QDate CustomCalenderWidget::_lastDay() const
{
    return args_.lastDay && args_.lastDay->isValid() ? *args_.lastDay : kLastDay;
}

// An invalid date becomes the first bound, so a panel opened without a date starts on 1 January
// 2000 when the caller gives no bounds either.
QDate CustomCalenderWidget::_clampToBounds(QDate date, QDate first, QDate last)
{
    if (!date.isValid())
        return first;
    if (date < first)
        return first;
    if (date > last)
        return last;
    return date;
}

QDate CustomCalenderWidget::_clampToBounds(QDate date) const
{
    return _clampToBounds(date, _firstDay(), _lastDay());
}

QColor CustomCalenderWidget::primaryColor() const
{
    return args_.primaryColor.isValid() ? args_.primaryColor : QColor::fromRgba(0xFF0277BF);
}

void CustomCalenderWidget::_syncDatesFromWidget()
{
    selectedDate_ = _clampToBounds(args_.selectedDate);
    focusDate_ = _clampToBounds(args_.focusedDate.isValid() ? args_.focusedDate : args_.selectedDate);
    // The grid takes the new range before refresh() selects a date, since QCalendarWidget pulls a
    // selection into its current range. A new range can turn the page, which syncing_ keeps from
    // changing focusDate_.
    syncing_ = true;
    grid_->setDateRange(_firstDay(), _lastDay());
    syncing_ = false;
    refresh();
}

void CustomCalenderWidget::setArgs(Args args)
{
    // Compared before args_ is replaced. A change of colour or callbacks alone leaves the day and
    // month the user has reached.
    const bool differs = args.selectedDate != args_.selectedDate || args.focusedDate != args_.focusedDate
                         || args.firstDay != args_.firstDay || args.lastDay != args_.lastDay;
    args_ = std::move(args);
    if (differs)
        _syncDatesFromWidget();
    else
        refresh();
}

// Moves the shown month and leaves the selected day alone. Comparing the firsts of months keeps
// the month of a bound reachable: with 15 March as first day, going back from April gives 1 March,
// which is accepted although it lies before the bound.
void CustomCalenderWidget::changeMonth(int n)
{
    const QDate candidate = QDate(focusDate_.year(), focusDate_.month(), 1).addMonths(n);
    const QDate firstMonth(_firstDay().year(), _firstDay().month(), 1);
    const QDate lastMonth(_lastDay().year(), _lastDay().month(), 1);
    if (candidate < firstMonth)
        focusDate_ = firstMonth;
    else if (candidate > lastMonth)
        focusDate_ = lastMonth;
    else
        focusDate_ = candidate;
    refresh();
}

bool CustomCalenderWidget::selectDay(QDate day)
{
    if (!day.isValid() || day < _firstDay() || day > _lastDay())
        return false;
    selectedDate_ = _clampToBounds(day);
    // Focus follows the selection, so a tap on a neighbouring day also turns the page to its
    // month.
    focusDate_ = _clampToBounds(day);
    refresh();
    return true;
}

void CustomCalenderWidget::selectYear(int year)
{
    // Starts at the first of the month and adds days within the month's length, since the same day
    // may not exist: 29 February 2024 moved to 2023 adds min(29, 28) - 1 = 27 days and gives 28
    // February. Clamping can change the month too: under the default bounds, 15 May moved to 2100
    // ends on 1 January 2100.
    QDate moved(year, selectedDate_.month(), 1);
    moved = moved.addDays(std::min(selectedDate_.day(), moved.daysInMonth()) - 1);
    selectedDate_ = _clampToBounds(moved);
    focusDate_ = selectedDate_;
    refresh();
}

QString CustomCalenderWidget::monthLabel() const
{
    // month names of the active language, ASCII digits for the year
    return activeLanguageLocale().standaloneMonthName(focusDate_.month(), QLocale::LongFormat) + QLatin1Char(' ')
           + QString::number(focusDate_.year());
}

void CustomCalenderWidget::refresh()
{
    grid_->primary = primaryColor();
    syncing_ = true;
    // the grid's own selection may only lie inside its range; the shown month is ours
    grid_->setSelectedDate(selectedDate_);
    // Comes after setSelectedDate(), which turns the page to the selected day's month. With 10 May
    // newly selected and June in focus, the reverse order would show May.
    grid_->setCurrentPage(focusDate_.year(), focusDate_.month());
    syncing_ = false;
    month_->setText(monthLabel());
    prev_->setText(calendarArrow(true, layoutDirection()));
    next_->setText(calendarArrow(false, layoutDirection()));
    grid_->update();
}

void CustomCalenderWidget::retranslate()
{
    title_->setText(tx(u"تحديد التاريخ", u"Select Date", u"Tarih Seç"));
    cancel_->setText(tx(u"إلغاء", u"Cancel", u"İptal"));
    save_->setText(tx(u"حفظ", u"Save", u"Kaydet"));
    // each action takes half the row (the button resets its policy when its text changes)
    cancel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The locale change reaches the grid's changeEvent(), which chooses the day name format anew.
    // QCalendarWidget also takes the first weekday from a new locale, so Sunday is set after it.
    grid_->setLocale(activeLanguageLocale());
    grid_->setFirstDayOfWeek(Qt::Sunday);  // in every language
    QPalette tp = title_->palette();
    tp.setColor(QPalette::WindowText, ColorsManager::blackLight900());
    title_->setPalette(tp);
    refresh();
}

void CustomCalenderWidget::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // showDialog() sets the direction after construction; this is how the arrows come to follow
    // it.
    if (e->type() == QEvent::LanguageChange || e->type() == QEvent::LayoutDirectionChange)
        retranslate();
}

void CustomCalenderWidget::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    refresh();
}

void CustomCalenderWidget::paintEvent(QPaintEvent *)
{
    paintPanel(this, 36);
}

QLabel *CustomCalenderWidget::panelTitle(QWidget *panel, QVBoxLayout **column)
{
    *column = new QVBoxLayout(panel);
    (*column)->setContentsMargins(18, 16, 18, 16);
    (*column)->setSpacing(0);
    auto *title = new QLabel(panel);
    QFont tf = title->font();
    setFontPixelSize(tf, 16);
    tf.setBold(true);
    title->setFont(tf);
    (*column)->addWidget(title);
    return title;
}

// Opens a painter on the panel, so it belongs inside that panel's paintEvent(). The corners
// outside the rounded path are left unpainted.
void CustomCalenderWidget::paintPanel(QWidget *panel, qreal radius)
{
    QPainter p(panel);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(panel->rect()), radius, radius);
    p.fillPath(path, ColorsManager::white());
}

// Embedded, the dates are reported before onClose runs, and either callback may be missing. In a
// dialog the selected day travels as the layer's result to showDialog().
void CustomCalenderWidget::save()
{
    if (args_.isEmbedded) {
        if (args_.onSave)
            args_.onSave(selectedDate_, focusDate_);
        if (args_.onClose)
            args_.onClose();
        return;
    }
    ModalLayer::close(this, selectedDate_);
}

void CustomCalenderWidget::cancel()
{
    if (args_.isEmbedded) {
        if (args_.onClose)
            args_.onClose();
        return;
    }
    ModalLayer::close(this);
}

void CustomCalenderWidget::openYearPicker()
{
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("calendar_year_list"));
    list->setMinimumSize(220, 320);
    for (int y = _firstDay().year(); y <= _lastDay().year(); ++y) {
        auto *item = new QListWidgetItem(QString::number(y), list);
        item->setData(Qt::UserRole, y);
        item->setTextAlignment(Qt::AlignCenter);
        if (y == selectedDate_.year())
            list->setCurrentItem(item);
    }
    list->setStyleSheet(QStringLiteral("QListWidget{background:%1;border:none;border-radius:12px;}")
                            .arg(ColorsManager::white().name(QColor::HexArgb)));
    // Activation covers the Enter key, and the click below covers platforms where activating takes
    // a double click. The year travels as the item's data, not its text.
    connect(list, &QListWidget::itemActivated, list, [list](QListWidgetItem *item) { ModalLayer::close(list, item->data(Qt::UserRole)); });
    connect(list, &QListWidget::itemClicked, list, [list](QListWidgetItem *item) { ModalLayer::close(list, item->data(Qt::UserRole)); });
    if (list->currentItem())
        list->scrollToItem(list->currentItem(), QAbstractItemView::PositionAtCenter);
    ModalLayer::Options o;
    o.width = 240;
    o.maxHeight = 360;
    // The panel may be destroyed while the list is open; the guarded pointer then drops the
    // answer. An invalid value, as when no year was chosen, leaves the date alone.
    QPointer<CustomCalenderWidget> self(this);
    QCoro::connect(ModalLayer::open(window(), list, o), this, [self](QVariant year) {
        if (self && year.isValid())
            self->selectYear(year.toInt());
    });
}

QCoro::Task<std::optional<QDate>> CustomCalenderWidget::showDialog(QWidget *context, QDate selected, std::optional<QDate> firstDay,
                                                                   std::optional<QDate> lastDay, QColor primaryColor, bool rightToLeft)
{
    Args args;
    args.selectedDate = selected;
    args.focusedDate = selected;
    args.firstDay = firstDay;
    args.lastDay = lastDay;
    args.primaryColor = primaryColor;
    auto *panel = new CustomCalenderWidget(std::move(args));
    if (rightToLeft)
        panel->setLayoutDirection(Qt::RightToLeft);
    ModalLayer::Options o;
    o.maxWidth = Responsive::isDesktop(context) ? 380 : 420;
    o.margins = QMargins(16, 24, 16, 24);
    o.barrierColor = QColor::fromRgba(0x8A000000);
    const QVariant result = co_await ModalLayer::open(context, panel, o);
    // Both tests are needed: a variant of a convertible type can still yield an invalid date.
    // Whatever fails them, such as the empty result of Cancel, becomes no date.
    if (result.canConvert<QDate>() && result.toDate().isValid())
        co_return result.toDate();
    co_return std::nullopt;
}
