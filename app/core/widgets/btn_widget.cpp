#include "core/widgets/btn_widget.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"

#include <QFontMetrics>
#include <QPainter>

BtnWidget::BtnWidget(Args args, QWidget *parent) : AppTappable(nullptr, args.onTap, {}, parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("BtnWidget"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(args_.label.isEmpty() ? args_.icon : args_.label);
}

QColor BtnWidget::iconColor() const { return args_.iconColor.isValid() ? args_.iconColor : ColorsManager::brandBlue(); }

bool BtnWidget::showsLabel() const { return !args_.label.isEmpty() && Responsive::isDesktop(this); }

QSize BtnWidget::sizeHint() const
{
    int w = args_.iconWidth + 2 * args_.horizontalPadding;
    int h = args_.iconHeight + 2 * args_.verticalPadding;
    if (showsLabel()) {
        const QFontMetrics fm(appFont(16, 500));
        w += 4 + fm.horizontalAdvance(args_.label);
        h = std::max(h, fm.height() + 2 * args_.verticalPadding);
    }
    return {w + args_.endMargin, h};
}

void BtnWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (isDimmed())
        p.setOpacity(0.4);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect box = rect().adjusted(rtl ? args_.endMargin : 0, 0, rtl ? 0 : -args_.endMargin, 0);
    BoxDecoration d;
    d.color = args_.background.isValid() ? args_.background : ColorsManager::blueDegree100Color();
    d.borderRadius = BorderRadiusDirectional::all(8);
    if (args_.bordered) {
        d.borderColor = args_.borderColor.isValid() ? args_.borderColor : ColorsManager::brandBlue();
        d.borderWidth = 1;
    }
    d.paint(p, box);
    const QRect inner = box.adjusted(args_.horizontalPadding, args_.verticalPadding, -args_.horizontalPadding, -args_.verticalPadding);
    const QPixmap icon = ImageHelper::appSvgImage(args_.icon, iconColor(), args_.iconHeight, args_.iconWidth);
    const int iconX = rtl ? inner.right() + 1 - args_.iconWidth : inner.left();
    p.drawPixmap(iconX, inner.center().y() - args_.iconHeight / 2 + (args_.iconHeight % 2 ? 0 : 1) - 1, icon);
    if (showsLabel()) {
        p.setFont(appFont(16, 500));
        p.setPen(iconColor());
        const QRect text = rtl ? inner.adjusted(0, 0, -(args_.iconWidth + 4), 0) : inner.adjusted(args_.iconWidth + 4, 0, 0, 0);
        p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), args_.label);
    }
}
