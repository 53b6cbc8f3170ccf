/*
 * Supplies two building blocks for feed sections: a widget that paints the shared box decoration
 * behind a padded column, which its users fill, and a function that makes a section's heading row,
 * with a chip only when a callback is passed.
 */
#include "views/ads/widgets/ads_card.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/widgets/custom_list_tile.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

AdsCard::AdsCard(QWidget *parent) : QWidget(parent)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(0);
}

void AdsCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    StyleHelper::buildBoxDecoration().paint(p, QRectF(rect()), layoutDirection());
}

CustomListTile *adsSectionHeading(const QString &title, const QString &actionLabel, std::function<void()> action,
                                  QWidget *parent)
{
    QWidget *chip = nullptr;
    if (action) {
        const QColor blue = ColorsManager::brandBlue();
        auto *button = new QPushButton(actionLabel, parent);
        button->setObjectName(QStringLiteral("view_more"));
        button->setCursor(Qt::PointingHandCursor);
        QPixmap arrow = ImageHelper::appSvgImage(QStringLiteral("arrow-right"), blue, 16, 16);
        // The arrow is drawn for left-to-right reading, so it is flipped horizontally for
        // right-to-left to keep pointing forward.
        if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
            arrow = QPixmap::fromImage(arrow.toImage().mirrored(true, false));
        button->setIcon(QIcon(arrow));
        // The arrow follows the label: the button is laid out against the reading direction.
        button->setLayoutDirection(QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
        // The border is the same blue at 35 % opacity. It goes into the style sheet as HexArgb
        // because the plain name() leaves the alpha out and would give a solid line.
        QColor border = blue;
        border.setAlphaF(0.35);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700; background: %2; border: 1px solid %3;"
                                             " border-radius: 14px; padding: 4px 12px; }")
                                  .arg(blue.name(), ColorsManager::bluePrimaryDegree100Color().name(), border.name(QColor::HexArgb)));
        // The button is also the context object, so the connection and its copy of the callback
        // end together with the button.
        QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
        chip = button;
    }
    // Without an action chip is still null here, and the tile is given the title alone.
    auto *tile = new CustomListTile(title, chip, QColor(), 16, 700, parent);
    tile->setObjectName(QStringLiteral("section_heading"));
    return tile;
}
