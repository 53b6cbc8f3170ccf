/*
 * Builds the tinted icon tile and hands it to AppTappable as the body, so the chip adds only its
 * look, tooltip and size policy to the tap handling.
 */
#include "core/widgets/app_action_chip.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/tinted_label.h"

#include <QHBoxLayout>

namespace {

// The icon on the colour at 10 %, corners 6, 4 around the icon, 2 clear at its start side.
QWidget *chipBody(const QString &icon, QColor color, int iconSize)
{
    // Made without a parent, because the chip itself doesn't exist yet while its base class
    // arguments are evaluated.
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(2, 0, 0, 0);  // start side in either direction
    auto *tile = new TintedLabel(QString(), withOpacity(color, 0.1), 6, body);
    tile->setObjectName(QStringLiteral("action_chip_tile"));
    tile->setPixmap(ImageHelper::appSvgImage(icon, color, iconSize, iconSize));
    // An 18 px icon gives a 26 px tile, which leaves 4 on each side.
    tile->setFixedSize(iconSize + 8, iconSize + 8);
    row->addWidget(tile);
    return body;
}

} // namespace

AppActionChip::AppActionChip(const QString &icon, QColor color, std::function<void()> onTap, const QString &tooltip, int iconSize,
                             QWidget *parent)
    : AppTappable(chipBody(icon, color, iconSize), std::move(onTap), {}, parent), color_(color)
{
    setObjectName(QStringLiteral("AppActionChip"));
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
