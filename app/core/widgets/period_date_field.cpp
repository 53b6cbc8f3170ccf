/*
 * Implements three widgets that show dates. PeriodDateField is a typed date with a picker button
 * inside the input and an error line below; its owner judges the text and reports the result
 * through setInvalid. DailyDateHeader paints a pill with the day and an optional amount between
 * two lines, working out its texts at each paint. ReturnSourceNote is a tinted box naming the date
 * of the source invoice. The field and the note hold translated texts in labels, so they set them
 * again on a language change.
 */
#include "core/widgets/period_date_field.h"

#include "core/widgets/custom_calender_widget.h"

#include "core/forms/app_text_form_field.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/utils/clock.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/responsive.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

PeriodDateField::PeriodDateField(std::function<void()> onPick, std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label_ = new QLabel(this);
    label_->hide();
    column->addWidget(label_);

    AppTextFormField::Options o;
    o.inputFormatters = {&ArabicDigitsInputFormatter::formatEditUpdate, &DateInputFormatter::formatEditUpdate};
    o.onChanged = std::move(onChanged);
    input_ = new AppTextFormField(std::move(o), this);
    input_->setObjectName(QStringLiteral("period_date_input"));
    input_->setMinimumHeight(44);
    // The layout sits on the input itself, which puts the button inside the field. The stretch
    // pushes it to the end side, and the layout mirrors it in right to left.
    auto *row = new QHBoxLayout(input_);
    row->setContentsMargins(6, 0, 6, 0);
    row->addStretch();
    pick_ = new QToolButton(input_);
    pick_->setObjectName(QStringLiteral("period_date_pick"));
    pick_->setAutoRaise(true);
    pick_->setCursor(Qt::PointingHandCursor);
    {
        // a small calendar glyph in the muted grey
        QPixmap pm(36, 36);
        // 36 pixels at a ratio of 2 make an 18 by 18 drawing area, which matches the icon size;
        // the coordinates below are in those units.
        pm.setDevicePixelRatio(2);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ColorsManager::grayLight500(), 1.4));
        p.drawRoundedRect(QRectF(2, 3.5, 14, 12.5), 2, 2);
        p.drawLine(QPointF(2, 7.5), QPointF(16, 7.5));
        p.drawLine(QPointF(6, 1.5), QPointF(6, 5));
        p.drawLine(QPointF(12, 1.5), QPointF(12, 5));
        pick_->setIcon(QIcon(pm));
        pick_->setIconSize(QSize(18, 18));
    }
    // A click on the button leaves the keyboard focus in the input.
    pick_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(pick_);
    // The text margins depend on the input's direction and are set in eventFilter.
    input_->installEventFilter(this);
    connect(pick_, &QToolButton::clicked, this, [onPick = std::move(onPick)] {
        if (onPick)
            onPick();
    });
    column->addWidget(input_);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("period_date_error"));
    QFont ef = error_->font();
    setFontPixelSize(ef, 11);
    error_->setFont(ef);
    QPalette ep = error_->palette();
    ep.setColor(QPalette::WindowText, argb(0xFFF75555));
    error_->setPalette(ep);
    error_->hide();
    column->addWidget(error_);
    // Comes last because it needs the input, button and error label, and it also gives the input
    // its first style through setInvalid.
    retranslate();
}

QString PeriodDateField::text() const
{
    return input_->text();
}

void PeriodDateField::setText(const QString &text)
{
    input_->setText(text);
    // Leaves nothing selected and the cursor after the last character, so typing goes on from the
    // end instead of replacing the new text.
    input_->deselect();
    input_->setCursorPosition(int(text.size()));
}

void PeriodDateField::setLabel(const QString &label)
{
    label_->setText(label);
    label_->setVisible(!label.isEmpty());
}

// Rewrites the whole style for either state, so a call with false restores the normal border. An
// invalid field keeps its error colour while focused, where a valid one turns blue.
void PeriodDateField::setInvalid(bool invalid)
{
    invalid_ = invalid;
    error_->setVisible(invalid);
    const QString border = invalid ? QStringLiteral("#FFF75555") : ColorsManager::grayLight400().name(QColor::HexArgb);
    input_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;border:1px solid %2;border-radius:10px;padding:0 8px;font-size:13px;}"
                                         "QLineEdit:focus{border:1px solid %3;}")
                              .arg(ColorsManager::white().name(QColor::HexArgb), border,
                                   invalid ? border : ColorsManager::brandBlue().name(QColor::HexArgb)));
}

// Goes by the flag and not by the label's visibility, which Qt reports as false while the window
// itself is not shown.
QString PeriodDateField::errorText() const
{
    return invalid_ ? error_->text() : QString();
}

void PeriodDateField::retranslate()
{
    input_->setPlaceholderText(tx(u"يوم / شهر / سنة", u"dd/mm/yyyy", u"gg/aa/yyyy"));
    error_->setText(tx(u"تاريخ غير صالح", u"Invalid date", u"Geçersiz tarih"));
    pick_->setToolTip(tx(u"تحديد التاريخ", u"Select Date", u"Tarih Seç"));
    // Applies the current state again without changing it, which also renews the style.
    setInvalid(invalid_);
}

// Show is handled besides the direction change, as a field whose direction never changes would
// otherwise get no margin. The event is only observed and goes on to the input.
bool PeriodDateField::eventFilter(QObject *watched, QEvent *event)
{
    // room for the calendar button at the end side, whichever side that is
    if (watched == input_ && (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Show)) {
        if (input_->layoutDirection() == Qt::RightToLeft)
            input_->setTextMargins(30, 0, 0, 0);
        else
            input_->setTextMargins(0, 0, 30, 0);
    }
    return QWidget::eventFilter(watched, event);
}

void PeriodDateField::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        retranslate();
}

// --- DailyDateHeader ---

DailyDateHeader::DailyDateHeader(QDateTime date, std::optional<double> amount, QWidget *parent)
    : QWidget(parent), date_(std::move(date)), amount_(amount)
{
    setObjectName(QStringLiteral("daily_date_header"));
    // The height stays at that of sizeHint, while the width takes all there is for the lines
    // beside the pill.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Compares calendar dates and ignores the time: 00:05 and 23:50 of one date are the same day.
bool DailyDateHeader::sameDay(const QDateTime &a, const QDateTime &b)
{
    return a.date() == b.date();
}

QString DailyDateHeader::labelFor(const QDateTime &date, const QDate &today)
{
    // Positive for past days. With today at 10 March, 9 March gives 1 and reads as yesterday,
    // while 11 March gives -1 and falls through to the full form, such as "Wed, 11 Mar 2026".
    const qint64 diff = date.date().daysTo(today);
    if (diff == 0)
        return tx(u"اليوم", u"Today", u"Bugün");
    if (diff == 1)
        return tx(u"أمس", u"Yesterday", u"Dün");
    // names of the active language, ASCII digits
    const QLocale loc = activeLanguageLocale();
    const QDate d = date.date();
    return loc.dayName(d.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(", ") + QString::number(d.day()) + QLatin1Char(' ')
           + loc.monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(d.year());
}

// Worked out from the clock at each call, so a header repainted after midnight moves from today to
// yesterday by itself.
QString DailyDateHeader::label() const
{
    return labelFor(date_, Clock::now().date());
}

void DailyDateHeader::setAmount(std::optional<double> amount, bool pending)
{
    // A pending amount is not kept: setAmount(50, true) stores no value, and the header shows the
    // ellipsis until a later call brings one.
    if (pending)
        amount.reset();
    // Nothing changed, so no repaint is asked for.
    if (amount == amount_ && pending == pending_)
        return;
    amount_ = amount;
    pending_ = pending;
    update();
}

// An ellipsis while pending, empty text without an amount, which also drops the separator in the
// pill. With no currency symbol set, 12.5 reads "12.50 IL".
QString DailyDateHeader::amountText() const
{
    if (pending_)
        return QStringLiteral("…");
    if (!amount_)
        return {};
    if (CurrencyHelper::symbol().isEmpty())
        return QString::number(*amount_, 'f', 2) + QStringLiteral(" IL");
    return CurrencyHelper::formatAmount(*amount_);
}

// 54 high: the pill of 26 with 14 above and below, the same numbers paintEvent uses to place it.
QSize DailyDateHeader::sizeHint() const
{
    return {200, 14 + 26 + 14};
}

void DailyDateHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ColorsManager::brandBlue();
    QFont f = font();
    setFontPixelSize(f, 12.5);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    p.setFont(f);
    const QFontMetrics fm(f);
    QString text = label();
    const QString amount = amountText();
    const QString sep = QStringLiteral("  ·  ");
    // Padding 12, glyph 13, gap 6, the day and padding 12: a day 40 wide gives 83. A separator of
    // 16 and an amount of 60 make it 159. The pieces placed below must add up to this sum, or the
    // end padding is off.
    int w = 12 + 13 + 6 + fm.horizontalAdvance(text) + 12;
    if (!amount.isEmpty())
        w += fm.horizontalAdvance(sep) + fm.horizontalAdvance(amount);
    const QRectF pill((width() - w) / 2.0, 14, w, 26);
    QColor line = ColorsManager::grayLight300();
    line.setAlphaF(0.6);
    // The lines stop 8 short of the pill on either side, at its middle height.
    p.fillRect(QRectF(0, pill.center().y(), pill.left() - 8, 1), line);
    p.fillRect(QRectF(pill.right() + 8, pill.center().y(), width() - pill.right() - 8, 1), line);
    QColor fill = primary, border = primary;
    fill.setAlphaF(0.08);
    border.setAlphaF(0.25);
    p.setPen(QPen(border, 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(pill, 13, 13);
    // The glyph, the day, the separator and the amount follow one another from the reading side: in
    // right to left the glyph stands at the right and the amount at the left end of the pill.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The distance from the reading side already used. With the pill's left at 100 in left to
    // right, the glyph takes 112 to 125 and the day starts at 131. With its right at 300 in right
    // to left, the glyph takes 275 to 288.
    qreal start = 12;
    // Each call moves start on, so the order of the calls is the order on screen and a piece must
    // be placed exactly once.
    const auto place = [&](qreal width) {
        const QRectF r = rtl ? QRectF(pill.right() - start - width, pill.top(), width, pill.height())
                             : QRectF(pill.left() + start, pill.top(), width, pill.height());
        start += width;
        return r;
    };
    // The glyph's slot is taken first to keep its place, though it is drawn last with its own pen.
    const QRectF glyph = place(13);
    start += 6;
    // Each piece in its own script's direction: an amount reads "3070.83 ₪" as on the cards.
    const auto draw = [&](const QString &piece) {
        p.setLayoutDirection(piece.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        // Measured with the same font metrics as the pill's width. AlignAbsolute keeps the
        // alignment from being mirrored by the painter's direction.
        p.drawText(place(fm.horizontalAdvance(piece)), Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignVCenter, piece);
    };
    p.setPen(primary);
    draw(text);
    if (!amount.isEmpty()) {
        QColor half = primary;
        half.setAlphaF(0.5);
        p.setPen(half);
        draw(sep);
        // While pending there is no value to test, so the ellipsis keeps the normal colour.
        const bool negative = amount_ && *amount_ < 0;
        p.setPen(negative ? argb(0xFFF75555) : primary);
        draw(amount);
    }
    // calendar glyph
    p.setPen(QPen(primary, 1.2));
    // Without this the glyph would be filled with the pill's tint.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(glyph.left(), pill.center().y() - 5.5, 13, 11), 2, 2);
}

// --- ReturnSourceNote ---

ReturnSourceNote::ReturnSourceNote(QDateTime sourceDate, QColor accent, QWidget *parent)
    : QWidget(parent), date_(std::move(sourceDate)), accent_(accent)
{
    setObjectName(QStringLiteral("return_source_note"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    QFont f = label_->font();
    setFontPixelSize(f, 13);
    f.setWeight(QFont::DemiBold);
    label_->setFont(f);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, accent_);
    label_->setPalette(pal);
    row->addWidget(label_, 1);
    // The text depends on the language, so changeEvent sets it again in the same way.
    label_->setText(text());
}

QString ReturnSourceNote::textFor(const QDateTime &sourceDate)
{
    // The two characters are Unicode's left-to-right isolate and its end. They keep the date and
    // time in order inside the Arabic sentence, where the surrounding direction could swap them.
    const QString date = QChar(0x2066) + sourceDate.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QChar(0x2069);
    // Turkish puts the date before the words, so each language builds its own sentence; any
    // language without a case gets the Arabic one.
    switch (activeLanguage()) {
    case AppLanguage::English:
        return QStringLiteral("Return of the invoice dated ") + date;
    case AppLanguage::Turkish:
        return date + QStringLiteral(" tarihli faturanın iadesi");
    default:
        return QStringLiteral("مردود من فاتورة بتاريخ ") + date;
    }
}

void ReturnSourceNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent_, border = accent_;
    fill.setAlphaF(0.10);
    border.setAlphaF(0.35);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // Half a unit in on each side, because a pen 1 wide is centred on its path. In a widget 200
    // wide the path runs from 0.5 to 199.5 and the border just fits, where it would otherwise be
    // cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Renews the text alone; the accent colour and font do not depend on the language.
void ReturnSourceNote::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        label_->setText(text());
}
