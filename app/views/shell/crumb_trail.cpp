/*
 * Lays out the parts of a page header's crumb by hand, without a layout, shortening them to the
 * width at hand. The whole text of each part is kept in a property of its button; the size hints
 * and fit() measure from that text and never from the shortened one on show. fit() runs after a
 * part is added, on a resize and on a change of font, style or direction, and settles the
 * visibility, text, tooltip and place of every part. It works each time from the whole texts, so
 * dropped parts return when there is room again.
 */
#include "views/shell/crumb_trail.h"

#include <QEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {
constexpr int kSpacing = 4;
// The least room the last part keeps beside the first.
constexpr int kLeastLast = 48;
const char *const kWhole = "crumbWholeText";

// A button takes a single "&" as the mark of a shortcut key, so "A & B" has to be set as "A && B"
// to be drawn as written.
QString escaped(const QString &text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }
}

CrumbTrail::CrumbTrail(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("header_crumbs"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The buttons are deleted at once, so this must not run from inside a signal of one of them. The
// gap goes too: fit() makes a new one in the style of the next parts.
void CrumbTrail::clear()
{
    qDeleteAll(parts_);
    parts_.clear();
    delete gap_;
    gap_ = nullptr;
    updateGeometry();
}

void CrumbTrail::addPart(QPushButton *part)
{
    part->setParent(this);
    // Stored before fit() can put a shortened text on the button.
    part->setProperty(kWhole, QString(part->text()).replace(QStringLiteral("&&"), QStringLiteral("&")));
    parts_ << part;
    // setParent() hides a widget, so the part has to be shown again.
    part->show();
    updateGeometry();
    fit();
}

QString CrumbTrail::wholeText(const QPushButton *part) { return part->property(kWhole).toString(); }

QString CrumbTrail::shownText(const QPushButton *part)
{
    // isHidden() tells a dropped part from one that is merely not on screen yet because its window
    // is not shown.
    return part->isHidden() ? QString() : QString(part->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

int CrumbTrail::widthFor(QPushButton *part, const QString &text)
{
    // The crumb's font comes with its style sheet, at polish.
    part->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(part);
    option.features = QStyleOptionButton::Flat;
    option.text = escaped(text);
    // Measured without the doubled "&", since only one is drawn; the style then adds its padding
    // and border.
    const QSize content(part->fontMetrics().horizontalAdvance(text), part->fontMetrics().height());
    return part->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, part).width();
}

void CrumbTrail::show(QPushButton *part, const QString &text)
{
    if (part->text() != escaped(text))
        part->setText(escaped(text));
}

// Rests on the whole texts. If it followed the shown ones, a cut crumb would ask for less room and
// might never get its full width back.
QSize CrumbTrail::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QPushButton *part : parts_) {
        width += widthFor(part, wholeText(part));
        height = std::max(height, part->sizeHint().height());
    }
    width += kSpacing * std::max<int>(0, int(parts_.size()) - 1);
    return {width, height};
}

QSize CrumbTrail::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    if (parts_.isEmpty())
        return {0, whole.height()};
    // With a first part 60 wide the minimum is 60 + 4 + 48 = 112, or the whole width if that is
    // less; a single part needs at most 48.
    const int first = parts_.size() > 1 ? widthFor(parts_.first(), wholeText(parts_.first())) + kSpacing : 0;
    return {std::min(whole.width(), first + kLeastLast), whole.height()};
}

void CrumbTrail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void CrumbTrail::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LayoutDirectionChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateGeometry();
        fit();
        break;
    default:
        break;
    }
}

void CrumbTrail::fit()
{
    // fitting_ keeps a change made to the children below from starting a second pass inside this
    // one.
    if (fitting_ || parts_.isEmpty())
        return;
    fitting_ = true;
    const int room = width();
    const int n = int(parts_.size());
    QList<int> widths;
    QList<bool> kept;
    int total = kSpacing * (n - 1);
    for (QPushButton *part : parts_) {
        widths << widthFor(part, wholeText(part));
        kept << true;
        total += widths.last();
    }
    // The parts between the first and the last go first, the earliest first, for "…".
    QStringList dropped;
    if (total > room && n > 2) {
        if (!gap_) {
            gap_ = new QPushButton(QStringLiteral("/ …"), this);
            gap_->setObjectName(QStringLiteral("header_crumb_gap"));
            gap_->setFlat(true);
            gap_->setStyleSheet(parts_.at(1)->styleSheet());
        }
        // The gap takes room as well, so it is counted before parts are dropped. Widths 60, 80, 70
        // and 90 make 312 with spacing; in a room of 250, a gap of 30 raises that to 346, dropping
        // the second part leaves 262 and dropping the third 188, where the loop stops.
        total += widthFor(gap_, gap_->text()) + kSpacing;
        for (int i = 1; i < n - 1 && total > room; ++i) {
            kept[i] = false;
            total -= widths.at(i) + kSpacing;
            dropped << wholeText(parts_.at(i));
        }
    }
    if (gap_) {
        gap_->setVisible(!dropped.isEmpty());
        gap_->setToolTip(dropped.join(QLatin1Char(' ')));
    }
    // Still too long: the last part is cut in its middle to the room left.
    for (int i = 0; i < n; ++i) {
        QPushButton *part = parts_.at(i);
        part->setVisible(kept.at(i));
        const QString whole = wholeText(part);
        QString text = whole;
        if (i == n - 1 && total > room) {
            const int padding = widths.at(i) - part->fontMetrics().horizontalAdvance(whole);
            // The room for the bare text: a last part 90 wide with padding 20, in a crumb 38 too
            // long, has 90 - 38 - 20 = 32 left.
            const int left = std::max(0, widths.at(i) - (total - room) - padding);
            text = part->fontMetrics().elidedText(whole, Qt::ElideMiddle, left);
            if (text.isEmpty())
                text = QStringLiteral("…");
            widths[i] = widthFor(part, text);
        }
        show(part, text);
        part->setToolTip(text == whole ? QString() : whole);
    }
    // Placed from the leading edge, one after another, each as wide as its text.
    int x = 0;
    const auto place = [this, &x](QPushButton *part, int w) {
        const int h = std::min(height(), part->sizeHint().height());
        const int available = std::max(0, std::min(w, width() - x));
        // x counts from the leading edge and visualRect() mirrors it for right-to-left: in a trail
        // 250 wide, a part 60 wide at x 0 then lands at 190.
        part->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(x, (height() - h) / 2, available, h)));
        x += w + kSpacing;
    };
    for (int i = 0; i < n; ++i) {
        if (!kept.at(i))
            continue;
        place(parts_.at(i), widths.at(i));
        // Parts are dropped without a break from the second on, so the place of the gap is right
        // after the first.
        if (i == 0 && gap_ && gap_->isVisibleTo(this))
            place(gap_, widthFor(gap_, gap_->text()));
    }
    fitting_ = false;
}
