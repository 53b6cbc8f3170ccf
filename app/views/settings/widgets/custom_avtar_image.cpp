/*
 * Paints the user or support avatar of the chat as a fixed-size label, with a centred icon over a
 * circle made in the style sheet.
 */
#include "views/settings/widgets/custom_avtar_image.h"

#include "core/helper/image_helper.h"
#include "core/utils/responsive.h"

CustomAvtarImage::CustomAvtarImage(bool isUser, QWidget *parent) : QLabel(parent), isUser_(isUser)
{
    setObjectName(QStringLiteral("CustomAvtarImage"));
    const int side = int(ScreenUtil::w(isUser ? 100 : 86));
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    QColor tint = QColor::fromRgba(0xFF0277BF);
    tint.setAlphaF(0.1);
    // Half the side as radius turns the square into a circle: a side of 86 gives 43. HexArgb keeps
    // the 10% alpha in the colour name.
    setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(tint.name(QColor::HexArgb)).arg(side / 2));
    if (isUser) {
        const int icon = side / 2;
        setPixmap(ImageHelper::appSvgImage(QStringLiteral("profile"), QColor::fromRgba(0xFF8E8E93), icon, icon));
    } else {
        const int icon = int(ScreenUtil::w(24));
        setPixmap(ImageHelper::appSvgImage(QStringLiteral("headphone2"), QColor::fromRgba(0xFF0277BF), icon, icon));
    }
}
