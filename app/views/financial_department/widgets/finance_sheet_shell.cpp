/*
 * Provides the building blocks of a finance sheet: a titled scrolling frame, a field caption, a
 * date field and a tinted total line. The frame settles its height when it is shown, since that
 * depends on the window around it. The date field passes from a click to the calendar and back
 * through setValue(), which redraws its text, before the owner's callback hears of the day.
 */
#include "views/financial_department/widgets/finance_sheet_shell.h"

#include "core/styles/colors_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_calender_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QString rgba(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}
} // namespace

FinanceSheetShell::FinanceSheetShell(QString title, QWidget *content, QWidget *parent) : QWidget(parent), content_(content)
{
    setObjectName(QStringLiteral("finance_sheet_shell"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(0);
    // shown on narrow windows only, decided once the shell sits in its window
    handle_ = AppSheet::dragHandle(this);
    column->addWidget(handle_, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("finance_sheet_title"));
    QFont f = heading->font();
    f.setPixelSize(16);
    f.setWeight(QFont::ExtraBold);
    heading->setFont(f);
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(12);
    // The scroll area has the column's only stretch, so under a height limit the content scrolls
    // while the handle and the title stay in view.
    auto *scroll = new SheetScrollArea(content, this);
    column->addWidget(scroll, 1);
}

void FinanceSheetShell::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    limitHeight();
}

// Runs at each show event. A narrow window 800 high limits the shell to 680; the fraction is cut
// off, so 750 gives 637.
void FinanceSheetShell::limitHeight()
{
    const bool desktop = Responsive::isDesktop(this);
    handle_->setVisible(!desktop);
    // QWIDGETSIZE_MAX is Qt's value for no limit, so it also lifts a limit left from an earlier
    // show in a narrow window.
    setMaximumHeight(desktop ? QWIDGETSIZE_MAX : int(window()->height() * 0.85));
}

FinanceFieldLabel::FinanceFieldLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Bold);
    setFont(f);
    setContentsMargins(0, 8, 0, 4);
    setWordWrap(true);
}

FinanceDateField::FinanceDateField(std::optional<QDate> value, OnChanged onChanged, QString hint, QWidget *parent)
    : QFrame(parent), value_(value), onChanged_(std::move(onChanged)), hint_(std::move(hint))
{
    setObjectName(QStringLiteral("finance_date_field"));
    setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("finance_date_text"));
    row->addWidget(text_, 1);
    row->addWidget(new QLabel(QStringLiteral("📅"), this));
    // Comes last because refresh() writes into text_, which must exist by then.
    refresh();
}

// Does not call onChanged_, so a form can set the day from inside its own callback without
// starting a loop.
void FinanceDateField::setValue(std::optional<QDate> value)
{
    value_ = value;
    refresh();
}

QString FinanceDateField::shownText() const
{
    return text_->text();
}

// An invalid date counts as no date and shows the hint; 5 March 2024 reads 2024-03-05.
void FinanceDateField::refresh()
{
    const bool has = value_ && value_->isValid();
    text_->setText(has ? value_->toString(QStringLiteral("yyyy-MM-dd")) : hint_);
    QPalette p = text_->palette();
    p.setColor(QPalette::WindowText, has ? ColorsManager::blackLight900() : ColorsManager::grayLight500());
    text_->setPalette(p);
}

void FinanceDateField::pick()
{
    QPointer<FinanceDateField> self(this);
    const QDate today = Clock::now().date();
    // The calendar opens on the day held, or on today when there is none or it is invalid.
    const QDate initial = value_ && value_->isValid() ? *value_ : today;
    auto shown = CustomCalenderWidget::showDialog(this, initial, firstDay(), today, QColor(), true);
    // Runs when the dialog answers, which may be after the field is gone, hence the guarded
    // pointer. An empty or invalid answer leaves the value alone and does not reach the callback.
    QCoro::connect(std::move(shown), this, [self](std::optional<QDate> picked) {
        if (!self || !picked || !picked->isValid())
            return;
        // Stored before the callback runs, so a callback that reads value() already gets the new
        // day.
        self->setValue(*picked);
        if (self->onChanged_)
            self->onChanged_(*picked);
    });
}

void FinanceDateField::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed even when the pointer has left it; the
    // rect test lets a user drag off the field to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        pick();
}

FinanceTotalBanner::FinanceTotalBanner(const QString &title, const QString &value, QColor color, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("finance_total_banner"));
    // The selector is the object name set above, so the two must change together; it also keeps
    // the border and fill off the labels inside.
    setStyleSheet(QStringLiteral("#finance_total_banner{background:%1;border:0.8px solid %2;border-radius:12px;}")
                      .arg(rgba(color, 0.12), rgba(color, 0.40)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    auto *caption = new QLabel(title, this);
    caption->setObjectName(QStringLiteral("finance_total_title"));
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    value_ = new QLabel(value, this);
    value_->setObjectName(QStringLiteral("finance_total_value"));
    QFont vf = value_->font();
    vf.setBold(true);
    vf.setPixelSize(14);
    value_->setFont(vf);
    row->addWidget(caption, 1);
    // AlignTrailing follows the layout direction: right in a left-to-right layout, left in a
    // right-to-left one.
    row->addWidget(value_, 0, Qt::AlignTrailing | Qt::AlignVCenter);
}

QString FinanceTotalBanner::valueText() const
{
    return value_->text();
}

void FinanceTotalBanner::setValueText(const QString &value)
{
    if (value_->text() != value)
        value_->setText(value);
}
