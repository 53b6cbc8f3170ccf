/*
 * Builds decorations and text styles as fresh values on each call, so a caller that keeps one must
 * ask again after a theme change. The colour pairs passed to themed() are the dark one first, then
 * the light one.
 */
#include "core/styles/styles.h"

#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_loading_widget.h"

#include <QVBoxLayout>

BoxDecoration StyleHelper::selectedDecoration()
{
    BoxDecoration d;
    d.color = themed(0xFF15293A, 0xFFDFEFFA);
    d.borderRadius = buildBorderRadiusDirectional();
    return d;
}

BorderRadiusDirectional StyleHelper::buildBorderRadiusDirectional() { return BorderRadiusDirectional::all(8); }

BoxDecoration StyleHelper::buildBoxDecoration()
{
    BoxDecoration d;
    // The same pair as the surface colours in ThemeManager's theme builder; change them together
    // to keep cards and surfaces alike.
    d.color = themed(0xFF181D25, 0xFFFFFFFF);
    d.borderRadius = BorderRadiusDirectional::all(16);
    return d;
}

BoxDecoration StyleHelper::listCardDecoration(QColor borderColor)
{
    BoxDecoration d;
    d.color = themed(0xFF181D25, 0xFFFFFFFF);
    d.borderRadius = BorderRadiusDirectional::all(12);
    // With an invalid colour hasBorder() is false and no border is drawn, whatever the width.
    d.borderColor = borderColor;
    d.borderWidth = 1.5;
    d.shadows = {BoxShadow{QColor::fromRgba(0x0A000000), QPointF(0, 2), 6}};
    return d;
}

TextStyle StyleHelper::textAddsScreenStyle()
{
    TextStyle s;
    s.fontSize = 14;
    s.fontWeight = 900;
    s.color = themed(0xFFE6E9EF, 0xFF212121);
    return s;
}

QWidget *StyleHelper::progressSpinkitCentered(QWidget *parent)
{
    // The parent owns the box, and the box owns its layout and spinner. Without a parent the
    // caller has to take ownership.
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("progressSpinkitCentered"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CustomLoadingWidget(40, QColor(), box), 0, Qt::AlignCenter);
    return box;
}

TextStyle StyleHelper::errorStyle(bool isDesktop)
{
    TextStyle s;
    s.color = argb(0xFFF75555);
    s.fontSize = isDesktop ? 16 : 12;
    return s;
}

BoxDecoration StyleHelper::selectedTabBoxDecoration()
{
    // Border and shadows share this base, near white in dark mode and black in light mode.
    const QColor base = themed(0xFFE6E9EF, 0xFF000000);
    BoxDecoration d;
    d.color = themed(0xFF181D25, 0xFFFFFFFF);
    d.borderRadius = BorderRadiusDirectional::all(7);
    d.borderColor = withOpacity(base, 0.04);
    d.borderWidth = 0.5;
    d.shadows = {{withOpacity(base, 0.04), QPointF(0, 3), 1}, {withOpacity(base, 0.12), QPointF(0, 3), 8}};
    return d;
}

TextStyle StyleHelper::chartLabel(const QWidget *context)
{
    TextStyle s;
    s.fontWeight = 600;
    s.fontSize = Responsive::isLargeScreen(context) ? 16 : 14;
    s.color = themed(0xFFE6E9EF, 0xFF212121);
    return s;
}
