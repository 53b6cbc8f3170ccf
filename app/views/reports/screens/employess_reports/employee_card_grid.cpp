/*
 * Draws employee cards directly with a painter and hands the tapped card's row to a callback.
 * setCards stores the cards, place then stores which of them show as indexes into that list, and
 * painting and tapping both resolve a shown position through those indexes. The indexes given to
 * place must therefore belong to the list last given to setCards. Text directions, column widths
 * and card height are worked out here, while PaintedCardGrid receives the layout requests.
 */
#include "views/reports/screens/employess_reports/employee_card_grid.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kAvatar = 40;
constexpr int kLineGap = 6;
} // namespace

EmployeeCardGrid::EmployeeCardGrid(std::function<void(const GeneralEmployeeReportModel &)> onTap, QWidget *parent)
    : PaintedCardGrid(kGap, parent), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("employeeCards"));
}

void EmployeeCardGrid::setCards(QList<Card> cards)
{
    cards_ = std::move(cards);
    // The old indexes belong to the replaced list and could point past the end of the new one.
    shown_.clear();
    relayout();
}

void EmployeeCardGrid::place(QList<int> shown, int perRow)
{
    shown_ = std::move(shown);
    relayout(perRow);
}

int EmployeeCardGrid::lineHeight() const { return fontMetrics().height() + kLineGap; }

int EmployeeCardGrid::cardHeight() const
{
    // The cards of one set of columns have the same lines.
    const int lines = cards_.isEmpty() ? 0 : int(cards_.first().lines.size());
    // With three lines and a font 16 high this is 10 + 40 + 3 * 22 + 10 = 126. The gap in
    // lineHeight() is the one above a line, so the last line ends at the bottom padding. paintCard
    // must step by the same amounts.
    return kPadY + kAvatar + lines * lineHeight() + kPadY;
}

void EmployeeCardGrid::paintCard(QPainter &p, const QRect &r, int index) const
{
    const Card &card = shownCard(index);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.setPen(QPen(QColor(0xE4, 0xE7, 0xEC), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel border inside the card's rectangle.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRect inner = r.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    // QRect::right() is the last pixel inside, so the + 1 makes the avatar end exactly on the
    // inner edge.
    const QRect avatar(rtl ? inner.right() - kAvatar + 1 : inner.left(), inner.top(), kAvatar, kAvatar);
    QColor wash(2, 119, 191);
    wash.setAlphaF(0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawEllipse(avatar);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QColor(0x02, 0x77, 0xBF));
    p.drawText(avatar, Qt::AlignCenter, card.row.avatarLetter());

    // The name over the ID beside the avatar.
    const QColor ink = palette().color(QPalette::WindowText);
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    const QRect names = rtl ? QRect(inner.left(), inner.top(), inner.width() - kAvatar - 6, kAvatar)
                            : QRect(avatar.right() + 7, inner.top(), inner.width() - kAvatar - 6, kAvatar);
    const QRect nameLine(names.left(), names.top(), names.width(), names.height() / 2);
    const QRect idLine(names.left(), names.top() + names.height() / 2, names.width(), names.height() / 2);
    p.setPen(ink);
    p.drawText(nameLine, start, QFontMetrics(bold).elidedText(card.name, Qt::ElideRight, nameLine.width()));
    p.setFont(font());
    const QFontMetrics plain(font());
    p.drawText(idLine, start, plain.elidedText(card.idLine, Qt::ElideRight, idLine.width()));

    // A line per visible column: the title at the start, the value at the end.
    int y = inner.top() + kAvatar + kLineGap;
    const int height = plain.height();
    for (const auto &[title, value] : card.lines) {
        const QRect line(inner.left(), y, inner.width(), height);
        // Value, gap and title add up to the line's width, so the two texts do not overlap in
        // either direction.
        const int valueWidth = valueWidthFor(plain, title, value, inner.width());
        const QRect valueRect = rtl ? QRect(line.left(), y, valueWidth, height) : QRect(line.right() - valueWidth + 1, y, valueWidth, height);
        const QRect titleRect = rtl ? QRect(line.left() + valueWidth + kTitleGap, y, line.width() - valueWidth - kTitleGap, height)
                                    : QRect(line.left(), y, line.width() - valueWidth - kTitleGap, height);
        p.setPen(QColor(0x66, 0x70, 0x85));
        p.drawText(titleRect, start, plain.elidedText(title, Qt::ElideRight, titleRect.width()));
        p.setPen(ink);
        p.drawText(valueRect, end, plain.elidedText(value, Qt::ElideRight, valueRect.width()));
        y += height + kLineGap;
    }
}

int EmployeeCardGrid::valueWidthFor(const QFontMetrics &metrics, const QString &title, const QString &value, int lineWidth)
{
    // Whole pixels round the text's width down: a value measured to the pixel could still be cut.
    const int wanted = metrics.horizontalAdvance(value) + 2;
    const int besideTitle = lineWidth - metrics.horizontalAdvance(title) - kTitleGap;
    // On a line of 200, a title of 60 leaves 132, so a value wanting 150 gets 132. A title of 150
    // leaves only 42, so that value gets half, 100, and the title is cut to 92.
    return std::max(0, std::min(wanted, std::max(lineWidth / 2, besideTitle)));
}

void EmployeeCardGrid::tapCard(int index)
{
    // Calling an empty std::function would throw.
    if (!onTap_)
        return;
    // A copy: the tap may replace the cards.
    const GeneralEmployeeReportModel row = shownCard(index).row;
    onTap_(row);
}
