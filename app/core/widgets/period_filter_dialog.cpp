/*
 * Builds the form that asks for one or two date ranges and hands the answer to the coroutine that
 * opened it. A change of tab, typed text or picked date updates a member and then calls rebuild(),
 * which alone turns tab_ and invalid_ into visibility, labels and error marks. apply() and reset()
 * both emit done and close the modal layer with the same PeriodFilterResult, which
 * showPeriodFilterDialog unpacks from the QVariant it awaits. All four fields exist in either
 * mode, so an index means the same field in every method.
 */
#include "core/widgets/period_filter_dialog.h"

#include "core/forms/app_text_form_field.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/period_date_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QCoreApplication>

PeriodFilterPanel::PeriodFilterPanel(std::optional<QDateTime> from, std::optional<QDateTime> to, bool allowTwoPeriods,
                                     std::optional<QDateTime> secondFrom, std::optional<QDateTime> secondTo, QWidget *parent)
    : QWidget(parent), allowTwo_(allowTwoPeriods)
{
    setObjectName(QStringLiteral("period_filter"));
    // A second range that is already set opens the two-period tab, so its dates are in view; when
    // two periods are not allowed, the second dates do not change the tab.
    tab_ = allowTwo_ && (secondFrom || secondTo) ? 1 : 0;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("period_filter_close"));
    close->setFixedSize(36, 36);
    close->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:10px;}")
                             .arg(themed(0xFF1F252F, 0xFFF4F4F4).name(QColor::HexArgb)));
    // Closes without a PeriodFilterResult, so the caller gets nullopt and can tell this from a
    // reset.
    connect(close, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    auto *title = new QLabel(tx(u"فلترة", u"Filter", u"Filtre"), this);
    QFont tf = title->font();
    tf.setBold(true);
    setFontPixelSize(tf, 18);
    title->setFont(tf);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, ColorsManager::brandBlue());
    title->setPalette(tp);
    header->addWidget(close);
    header->addStretch();
    header->addWidget(title);
    column->addLayout(header);

    if (allowTwo_) {
        auto *track = new QWidget(this);
        track->setObjectName(QStringLiteral("period_tabs"));
        track->setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the track's background off the two buttons inside it.
        track->setStyleSheet(QStringLiteral("#period_tabs{background:%1;border-radius:12px;}")
                                 .arg(ColorsManager::grayScaleLight100().name(QColor::HexArgb)));
        auto *tabs = new QHBoxLayout(track);
        tabs->setContentsMargins(4, 4, 4, 4);
        oneTab_ = new QPushButton(tx(u"فترة واحدة", u"One Period", u"Tek Dönem"), this);
        twoTab_ = new QPushButton(tx(u"فترتان", u"Two Periods", u"İki Dönem"), this);
        oneTab_->setObjectName(QStringLiteral("period_tab_one"));
        twoTab_->setObjectName(QStringLiteral("period_tab_two"));
        for (QPushButton *b : {oneTab_, twoTab_}) {
            b->setMinimumHeight(40);
            tabs->addWidget(b, 1);
        }
        connect(oneTab_, &QPushButton::clicked, this, [this] { setTab(0); });
        connect(twoTab_, &QPushButton::clicked, this, [this] { setTab(1); });
        column->addWidget(track);
    }

    heading1_ = new QLabel(tx(u"الفترة الأولى", u"Period 1", u"1. Dönem"), this);
    heading2_ = new QLabel(tx(u"الفترة الثانية", u"Period 2", u"2. Dönem"), this);
    const std::optional<QDateTime> initial[4] = {from, to, secondFrom, secondTo};
    const QString names[4] = {QStringLiteral("first_from"), QStringLiteral("first_to"), QStringLiteral("second_from"),
                              QStringLiteral("second_to")};
    // Creates the second pair even when only one period is allowed; rebuild() hides it. Even
    // indexes are "from" fields and odd ones "to" fields, and the headings go into the column just
    // before fields 0 and 2.
    for (int f = 0; f < 4; ++f) {
        caption_[f] = new QLabel(f % 2 == 0 ? tx(u"من تاريخ", u"From Date", u"Başlangıç Tarihi")
                                            : tx(u"إلى تاريخ", u"To Date", u"Bitiş Tarihi"),
                                 this);
        fields_[f] = new PeriodDateField([this, f] { pickDate(f); },
                                         [this, f](const QString &) {
                                             // Typing clears the mark of this field only; the
                                             // others keep theirs until they are edited or apply()
                                             // checks again.
                                             invalid_[f] = false;
                                             rebuild();
                                         },
                                         this);
        fields_[f]->setObjectName(names[f]);
        if (initial[f])
            fields_[f]->setText(formatDdMmYyyy(*initial[f]));
        if (f == 2)
            column->addWidget(heading2_);
        if (f == 0)
            column->addWidget(heading1_);
        column->addWidget(caption_[f]);
        column->addWidget(fields_[f]);
    }

    auto *applyBtn = new CustomButton({tx(u"تطبيق الفلترة", u"Apply Filter", u"Filtreyi Uygula"), [this] { apply(); }}, this);
    applyBtn->setObjectName(QStringLiteral("period_filter_apply"));
    applyBtn->setFixedHeight(48);
    applyBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addSpacing(6);
    column->addWidget(applyBtn);
    auto *resetBtn = new QPushButton(tx(u"إعادة تعيين الفلترة", u"Reset Filter", u"Filtreyi Sıfırla"), this);
    resetBtn->setObjectName(QStringLiteral("period_filter_reset"));
    resetBtn->setFlat(true);
    connect(resetBtn, &QPushButton::clicked, this, [this] { reset(); });
    column->addWidget(resetBtn, 0, Qt::AlignHCenter);
    // Must come after the loop, since rebuild() dereferences both headings, all four captions and
    // all four fields.
    rebuild();
}

bool PeriodFilterPanel::isOnePeriod() const
{
    return !allowTwo_ || tab_ == 0;
}

// Expects 0 or 1. Switching tabs erases no text: dates typed for the second period stay in their
// hidden fields, and apply() leaves them out while one period is selected.
void PeriodFilterPanel::setTab(int tab)
{
    tab_ = tab;
    rebuild();
    // the dialog card takes the new height of the form: the modal layer lays its card out again
    // when its host reports a resize
    QPointer<PeriodFilterPanel> self(this);
    // Waits for the next turn of the event loop, so the visibility changes made by rebuild() can
    // reach the layouts before the host is told to lay out. The panel may be gone by then, hence
    // the guarded pointer.
    QTimer::singleShot(0, this, [self] {
        ModalLayer *layer = self ? ModalLayer::of(self) : nullptr;
        if (!layer || !layer->parentWidget())
            return;
        QWidget *host = layer->parentWidget();
        QResizeEvent resize(host->size(), host->size());
        QCoreApplication::sendEvent(host, &resize);
    });
}

// Returns nullopt both for blank text and for text that is no date. A caller that must tell the
// two apart has to test for blank text itself, as apply() does.
std::optional<QDateTime> PeriodFilterPanel::_parse(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return tryParseAnyDate(text.trimmed());
}

// Safe to repeat: it only reads state and pushes it to the widgets. With one period the captions
// stand above the fields; with two they are hidden and their text becomes the label of each field,
// under the period headings.
void PeriodFilterPanel::rebuild()
{
    const bool one = isOnePeriod();
    heading1_->setVisible(!one);
    heading2_->setVisible(!one);
    for (int f = 0; f < 4; ++f) {
        const bool shown = f < 2 || !one;
        caption_[f]->setVisible(one && shown);
        fields_[f]->setVisible(shown);
        fields_[f]->setLabel(one ? QString() : caption_[f]->text());
        fields_[f]->setInvalid(invalid_[f]);
    }
    // The tab buttons exist only when two periods are allowed.
    if (oneTab_) {
        const QString on = QStringLiteral("QPushButton{background:%1;border:none;border-radius:10px;font-weight:600;}")
                               .arg(ColorsManager::white().name(QColor::HexArgb));
        const QString off = QStringLiteral("QPushButton{background:transparent;border:none;border-radius:10px;font-weight:600;}");
        oneTab_->setStyleSheet(tab_ == 0 ? on : off);
        twoTab_->setStyleSheet(tab_ == 1 ? on : off);
    }
}

// Checks the visible fields before it reads any result. A blank field is valid and leaves that end
// of the range unset; with "abc" in a field, assuming it does not parse, bad[f] is true, the form
// stays open and nothing is emitted.
void PeriodFilterPanel::apply()
{
    const int count = isOnePeriod() ? 2 : 4;
    bool any = false;
    std::array<bool, 4> bad{};
    for (int f = 0; f < count; ++f) {
        const QString t = fields_[f]->text().trimmed();
        bad[f] = !t.isEmpty() && !_parse(t);
        any = any || bad[f];
    }
    if (any) {
        // Replaces all four marks at once, so a field that has been corrected loses its mark and
        // the fields not checked in one-period mode are unmarked too.
        invalid_ = bad;
        rebuild();
        return;
    }
    PeriodFilterResult r;
    r.from = _parse(fields_[0]->text());
    r.to = _parse(fields_[1]->text());
    if (!isOnePeriod()) {
        r.secondFrom = _parse(fields_[2]->text());
        r.secondTo = _parse(fields_[3]->text());
    }
    emit done(r);
    ModalLayer::close(this, QVariant::fromValue(r));
}

// Sends a result with the flag set and all dates empty. The flag is what separates it from Apply
// with blank fields, which gives the same empty dates.
void PeriodFilterPanel::reset()
{
    PeriodFilterResult r;
    r.reset = true;
    emit done(r);
    ModalLayer::close(this, QVariant::fromValue(r));
}

// Opens the calendar on the date in the field, or on today when the field is blank or unreadable.
// The call returns at once and the choice arrives later, so the callback first checks that the
// panel still exists; a calendar closed without a choice leaves the field untouched.
void PeriodFilterPanel::pickDate(int f)
{
    const std::optional<QDateTime> parsed = _parse(fields_[f]->text());
    const QDate initial = parsed ? parsed->date() : Clock::now().date();
    QPointer<PeriodFilterPanel> self(this);
    QCoro::connect(CustomCalenderWidget::showDialog(window(), initial), this, [self, f](std::optional<QDate> picked) {
        if (!self || !picked)
            return;
        self->fields_[f]->setText(formatDdMmYyyy(*picked));
        self->invalid_[f] = false;
        // Clearing invalid_ alone changes nothing on screen; rebuild() passes it to the field.
        self->rebuild();
    });
}

void PeriodFilterPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 18, 18);
    p.fillPath(path, ColorsManager::white());
}

namespace {
// Asks for the height of its content, so that the dialog is as tall as the form (and scrolls
// only when the window is shorter).
class FitScrollArea : public QScrollArea {
public:
    // QScrollArea limits its own hint to a multiple of the font height, which would make a tall
    // form scroll in a window with room for it. Without a widget the hint is invalid.
    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return {inner.width(), inner.height() + 2 * frameWidth()};
    }
};
}

// The context is used only before the co_await, so the coroutine does not touch it after resuming.
QCoro::Task<std::optional<PeriodFilterResult>> showPeriodFilterDialog(QWidget *context, std::optional<QDateTime> from,
                                                                       std::optional<QDateTime> to, bool allowTwoPeriods,
                                                                       std::optional<QDateTime> secondFrom,
                                                                       std::optional<QDateTime> secondTo)
{
    auto *panel = new PeriodFilterPanel(from, to, allowTwoPeriods, secondFrom, secondTo);
    auto *scroll = new FitScrollArea;
    scroll->setObjectName(QStringLiteral("period_filter_scroll"));
    // Lets the panel follow the width of the scroll area and grow when the second period appears.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(panel);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    ModalLayer::Options o;
    o.margins = QMargins(24, 24, 24, 24);
    if (Responsive::isDesktop(context))
        o.maxWidth = 460;
    const QVariant result = co_await ModalLayer::open(context, scroll, o);
    // A dialog closed without a value gives a QVariant that cannot convert, which ends in nullopt.
    if (result.canConvert<PeriodFilterResult>())
        co_return result.value<PeriodFilterResult>();
    co_return std::nullopt;
}
