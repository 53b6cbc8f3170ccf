/*
 * Shows a dialog with two date fields and optional leading content, and passes the chosen range to
 * the caller's callbacks. Dates are typed or picked from a calendar; both ways update the text
 * controllers the caller supplied, while picking also stores the date itself. Applying parses the
 * texts of the fields, so these decide the range, not the stored dates. Applying and resetting
 * share one busy flag, wait for the caller's callback and then close the dialog. Each coroutine
 * checks after waiting that the dialog still exists before touching its members.
 */
#include "views/reports/widgets/report_date_filter_dialog.h"

#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

std::optional<QDate> parseLenientDayMonthYear(const QString &text)
{
    // The year is taken as typed, without adding a century: 5/3/24 means the year 24.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int year = m.captured(3).toInt();
    // The first of January of the year, then the months and days counted on from there, so that a
    // day or month past its range rolls into the next (and day 0 is the last day before).
    const QDate start(year, 1, 1);
    // Year 0 does not exist for QDate, so a text such as 1/1/0 gives no date.
    if (!start.isValid())
        return std::nullopt;
    // 31/2/2024 goes from 1 January to 1 February and then 30 days on, giving 2 March 2024.
    // 0/3/2024 goes to 1 March and one day back, giving 29 February 2024.
    const QDate date = start.addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

namespace {

QString dateHint() { return tx(u"يوم / شهر / سنة", u"dd/mm/yyyy", u"gg/aa/yyyy"); }

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(14);
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

ReportDateFilterDialog::ReportDateFilterDialog(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("reportDateFilterDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new AlertDialogHeader(tx(u"فلترة", u"Filter", u"Filtre"), QColor(), this));

    // The slot stays in the column for the dialog's whole life, so its content can be replaced
    // without losing its place above the date fields.
    leadingSlot_ = new QWidget(this);
    auto *slot = new QVBoxLayout(leadingSlot_);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(leadingSlot_);
    refreshLeading();

    // Builds either field with its controller. The controller may be null, in which case the text
    // lives only in the field; otherwise its current text fills the field at the start and each
    // reported change is written back to it.
    const auto field = [this](bool from) {
        DateTextController *text = from ? args_.fromDateController : args_.toDateController;
        MyTextField::Args f;
        f.hintText = dateHint();
        f.keyboardType = TextKeyboard::text;
        f.textInputAction = from ? FormFocusAction::next : FormFocusAction::done;
        f.suffixIcon = QStringLiteral("calendar");
        f.onSuffixTap = [this, from] { startDetached(pick(from), this); };
        f.onChanged = [text](const QString &value) {
            if (text)
                text->set(value);
        };
        auto *edit = new MyTextField(f, this);
        edit->setObjectName(from ? QStringLiteral("reportFilterFromDate") : QStringLiteral("reportFilterToDate"));
        if (text)
            edit->setText(text->get());
        return edit;
    };
    column->addWidget(caption(tx(u"من تاريخ", u"From Date", u"Başlangıç Tarihi"), this));
    from_ = field(true);
    column->addWidget(from_);
    column->addWidget(caption(tx(u"إلى تاريخ", u"To Date", u"Bitiş Tarihi"), this));
    to_ = field(false);
    column->addWidget(to_);

    column->addSpacing(6);
    CustomButton::Args a;
    a.text = tx(u"تطبيق الفلترة", u"Apply Filter", u"Filtreyi Uygula");
    a.onTap = [this] { startDetached(apply(), this); };
    a.fullWidth = true;
    auto *applyButton = new CustomButton(a, this);
    applyButton->setObjectName(QStringLiteral("reportFilterApply"));
    column->addWidget(applyButton);
    CustomButton::Args r;
    r.text = tx(u"إعادة تعيين الفلترة", u"Reset Filter", u"Filtreyi Sıfırla");
    r.onTap = [this] { startDetached(reset(), this); };
    r.color = Qt::transparent;
    r.hasBorder = true;
    r.textColor = QColor::fromRgba(0xFF0277BF);
    r.fullWidth = true;
    auto *resetButton = new CustomButton(r, this);
    resetButton->setObjectName(QStringLiteral("reportFilterReset"));
    column->addWidget(resetButton);
}

// Replaces the leading content with what the caller's builder gives now. The old widget is already
// scheduled for deletion when the builder runs, so the builder must return a new widget on each
// call; null leaves the slot without new content.
void ReportDateFilterDialog::refreshLeading()
{
    if (leading_)
        leading_->deleteLater();
    leading_ = nullptr;
    if (!args_.leading)
        return;
    QWidget *content = args_.leading();
    if (!content)
        return;
    content->setParent(leadingSlot_);
    leadingSlot_->layout()->addWidget(content);
    leading_ = content;
}

QCoro::Task<void> ReportDateFilterDialog::pick(bool fromField)
{
    QPointer<ReportDateFilterDialog> self(this);
    QDate *picked = fromField ? args_.pickedFromDate : args_.pickedToDate;
    // The calendar opens on the date picked earlier, or on today when there is no stored date or
    // it is invalid.
    const QDate initial = picked && picked->isValid() ? *picked : Clock::now().date();
    const std::optional<QDate> chosen = co_await CustomCalenderWidget::showDialog(this, initial);
    // The dialog may be destroyed while the calendar is open, and a calendar closed without a
    // choice leaves everything as it was.
    if (!self || !chosen)
        co_return;
    if (picked)
        *picked = *chosen;
    (fromField ? from_ : to_)->setText(formatDdMmYyyy(*chosen));
    // The controller is set here directly, so it gets the new text whether or not setText reports
    // a change.
    DateTextController *text = fromField ? args_.fromDateController : args_.toDateController;
    if (text)
        text->set(formatDdMmYyyy(*chosen));
}

QCoro::Task<void> ReportDateFilterDialog::apply()
{
    // The flag is shared with reset(), so a second tap on either button is dropped while a
    // callback is still running.
    if (busy_)
        co_return;
    busy_ = true;
    QPointer<ReportDateFilterDialog> self(this);
    // Each end is parsed on its own: an empty or unreadable text gives no date for that end, and
    // the callback still runs with the other.
    const std::optional<QDate> from = parseLenientDayMonthYear(from_->text());
    const std::optional<QDate> to = parseLenientDayMonthYear(to_->text());
    if (args_.onApply)
        co_await args_.onApply(from, to);
    // The callback may have led to the dialog's destruction; clearing the flag or closing would
    // then use a dead object.
    if (!self)
        co_return;
    busy_ = false;
    ModalLayer::close(this);
}

QCoro::Task<void> ReportDateFilterDialog::reset()
{
    if (busy_)
        co_return;
    busy_ = true;
    QPointer<ReportDateFilterDialog> self(this);
    // The stored dates go back to today while the texts become empty: the calendar opens on today
    // next time, yet no date is shown as chosen.
    const QDate today = Clock::now().date();
    if (args_.pickedFromDate)
        *args_.pickedFromDate = today;
    if (args_.pickedToDate)
        *args_.pickedToDate = today;
    from_->clear();
    to_->clear();
    if (args_.fromDateController)
        args_.fromDateController->set(QString());
    if (args_.toDateController)
        args_.toDateController->set(QString());
    // The order matters: the caller's state is reset first, so the leading content built next
    // reflects it, and only then is the slower callback awaited.
    if (args_.onResetState)
        args_.onResetState();
    refreshLeading();
    if (args_.onReset)
        co_await args_.onReset();
    if (!self)
        co_return;
    busy_ = false;
    ModalLayer::close(this);
}

// The dialog takes over the arguments, and the task ends only when the one from showAlert does, so
// a caller can await it.
QCoro::Task<void> ReportDateFilterDialog::show(QWidget *context, Args args)
{
    auto *dialog = new ReportDateFilterDialog(std::move(args));
    co_await CustomAlertMixin::showAlert(context, dialog);
}
