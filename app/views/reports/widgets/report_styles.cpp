/*
 * Resolves the shared colours and text styles of the report screens for dark and light, and paints
 * the square action button. The button's setters store a value and ask for a repaint, and
 * paintEvent then draws decoration, icon and dot in that order, so the dot lies over the others.
 */
#include "views/reports/widgets/report_styles.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"

#include <QPainter>

BoxDecoration ReportStyles::actionBox(double radius)
{
    BoxDecoration box;
    box.color = themed(0xFF181D25, 0xFFFFFFFF);
    box.borderColor = argb(0xFF0277BF);
    box.borderWidth = 1;
    box.borderRadius = BorderRadiusDirectional::all(radius);
    return box;
}

TextStyle ReportStyles::sectionTitle()
{
    return reportText(themed(0xFFE6E9EF, 0xFF212121), 16, 700);
}

QColor ReportStyles::actionTint()
{
    return themed(0xFF15293A, 0xFFDFEFFA);
}

ReportActionSquare::ReportActionSquare(QString iconName, int side, QWidget *parent)
    : QToolButton(parent), iconName_(std::move(iconName)), side_(side), iconColor_(ColorsManager::brandBlue())
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
}

void ReportActionSquare::setDecoration(BoxDecoration decoration)
{
    decoration_ = std::move(decoration);
    update();
}

void ReportActionSquare::setIconColor(QColor color)
{
    iconColor_ = color;
    update();
}

void ReportActionSquare::setDot(bool dot)
{
    dot_ = dot;
    update();
}

void ReportActionSquare::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a 1 px border on whole pixels; on the bare edge half of it
    // would be cut off.
    decoration_.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), layoutDirection());
    // Half the side, but at least 16 px: a side of 40 gives 20, a side of 24 gives 16 rather than
    // 12.
    const int icon = std::max(16, side_ / 2);
    const QPixmap pm = ImageHelper::appSvgImage(iconName_, iconColor_, icon, icon);
    if (!pm.isNull())
        p.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon), pm);
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(ReportStyles::changedRed());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Keeps 3 px from the trailing edge: at a width of 40 the 9 px dot spans 28 to 37, and
        // right to left it starts at 3.
        p.drawEllipse(QRectF(rtl ? 3 : width() - 12, 3, 9, 9));
    }
}
