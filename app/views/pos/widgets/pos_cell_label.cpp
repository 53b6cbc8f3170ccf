/*
 * Draws a label whose font shrinks until its text fits a box of fixed height. The box is sized
 * once from the largest font, and each resize or language change measures again from that size, so
 * a shrunken label can also grow back.
 */
#include "views/pos/widgets/pos_cell_label.h"

#include "core/styles/colors_manager.h"
#include "core/widgets/quiet_updates.h"

#include <QEvent>
#include <QFontMetrics>

#include <cmath>

PosCellLabel::PosCellLabel(const QString &text, double size, QWidget *parent)
    : QLabel(text, parent), size_(std::max(1, int(std::lround(size))))
{
    QFont f = font();
    f.setPixelSize(size_);
    setFont(f);
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Room for two lines of the font itself: the Arabic face's lines are far taller than its pixel size.
    setFixedHeight(2 * QFontMetrics(f).lineSpacing());
    putTextColor(this, ColorsManager::grayLight400());
}

int PosCellLabel::fittingPixelSize(const QFont &font, const QString &text, int width, int height, int largest)
{
    QFont f = font;
    // With a largest size of 12 the loop tries 12, 11, 10 and 9, then 8 is returned unmeasured. A
    // largest size of 6 skips the loop and returns 6.
    const int smallest = std::min(largest, 8);
    for (int px = largest; px > smallest; --px) {
        f.setPixelSize(px);
        const QFontMetrics m(f);
        const QRect r = m.boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap | Qt::AlignHCenter, text);
        if (r.width() <= width && r.height() <= height)
            return px;
    }
    return smallest;
}

void PosCellLabel::fit()
{
    const int width = contentsRect().width();
    if (width <= 0 || text().isEmpty())
        return;
    const int px = fittingPixelSize(font(), text(), width, contentsRect().height(), size_);
    // The font is set only when it differs; the font change this sends is ignored by
    // changeEvent(), so fit() does not call itself.
    if (font().pixelSize() != px) {
        QFont f = font();
        f.setPixelSize(px);
        setFont(f);
    }
    setToolTip(px < size_ ? text() : QString());
}

void PosCellLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void PosCellLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        fit();
}

bool PosCellLabel::hasHeightForWidth() const
{
    return false;
}

int PosCellLabel::heightForWidth(int) const
{
    // setFixedHeight() made the minimum and maximum equal, so the maximum is the height.
    return maximumHeight();
}
