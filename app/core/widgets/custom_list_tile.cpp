/*
 * Lays out a title row with an optional trailing widget, paints a thin divider, and builds the
 * dialog header on top of the title row. The header adds its close button to the layout made by
 * the base constructor and sets its title font again at each show.
 */
#include "core/widgets/custom_list_tile.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

CustomListTile::CustomListTile(const QString &title, QWidget *trailing, QColor titleColor, double fontSize, int fontWeight, QWidget *parent)
    : QWidget(parent), trailing_(trailing)
{
    setObjectName(QStringLiteral("CustomListTile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("list_tile_title"));
    title_->setWordWrap(true);
    title_->setFont(appFont(fontSize, fontWeight));
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, titleColor.isValid() ? titleColor : ColorsManager::blackLight900());
    title_->setPalette(pal);
    row->addWidget(title_, 1);
    // Adding it to the layout makes the trailing widget a child of this tile, which then deletes
    // it.
    if (trailing_)
        row->addWidget(trailing_, 0);
}

CustomDivider::CustomDivider(std::optional<double> height, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomDivider"));
    // Rounded to whole pixels, so 12.5 gives 13.
    setFixedHeight(int(std::lround(height.value_or(48))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CustomDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // With the default height of 48 the line lies at y = 24.
    p.fillRect(QRect(0, height() / 2, width(), 1), ColorsManager::lightGray50());
}

// The base gets no trailing widget, so trailing() stays null here although the row ends in a
// button.
AlertDialogHeader::AlertDialogHeader(const QString &title, QColor titleColor, QWidget *parent)
    : CustomListTile(title, nullptr, titleColor.isValid() ? titleColor : ColorsManager::brandBlue(), 12, 700, parent)
{
    setObjectName(QStringLiteral("AlertDialogHeader"));
    BtnWidget::Args close;
    close.icon = QStringLiteral("close");
    close.iconColor = ColorsManager::blackLight900();
    close.background = ColorsManager::backgroundLightWhiteColor();
    close.onTap = [this] { ModalLayer::close(this); };
    auto *button = new BtnWidget(close, this);
    button->setObjectName(QStringLiteral("alert_close"));
    // The cast relies on CustomListTile installing a QHBoxLayout; change the two together.
    static_cast<QHBoxLayout *>(layout())->addWidget(button, 0);
}

void AlertDialogHeader::showEvent(QShowEvent *)
{
    // Chosen at show time, when the widget has its place in a window. A resize while visible does
    // not change the font.
    titleLabel()->setFont(appFont(Responsive::isDesktop(this) ? 20 : 12, 700));
}
