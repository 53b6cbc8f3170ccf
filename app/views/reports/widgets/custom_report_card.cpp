/*
 * Builds a tappable tile from a Report, paints the card decoration behind it and swaps the
 * icon-and-title row when the screen changes between large and small. The constructor reads the
 * screen size before the first rebuildRow, because the row's font size depends on it.
 */
#include "views/reports/widgets/custom_report_card.h"

#include "core/routers/navigation_routes.h"
#include "core/styles/styles.h"
#include "core/styles/theme_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/icon_text.h"

#include <QPainter>
#include <QLayout>

CustomReportCard::CustomReportCard(Report report, QWidget *parent)
    : AppTappable(nullptr, {}, {}, parent), report_(std::move(report))
{
    setObjectName(QStringLiteral("CustomReportCard"));
    setAccessibleName(report_.title);
    // activate() repeats this test because it is public and can be called without a tap, on a card
    // that has no route.
    if (report_.route && !report_.route->isEmpty())
        setOnTap([this] { activate(); });
    largeScreen_ = Responsive::isLargeScreen(this);
    rebuildRow();
    layout()->setContentsMargins(8, 8, 8, 8);
}

void CustomReportCard::rebuildRow()
{
    IconText::Options options;
    options.iconColor = ThemeManager::currentPrimary();
    options.iconWidth = 17;
    options.iconHeight = 17;
    options.gap = 6;
    options.fontSize = largeScreen_ ? 16 : 14;
    options.fontWeight = 600;
    row_ = new IconText({}, report_.title, report_.iconName.value_or(QString()), options);
    setChild(row_);  // replaces the row drawn for the other screen size
}

void CustomReportCard::activate()
{
    if (report_.route && !report_.route->isEmpty())
        NavigationRoutes::jumpByRouteName(*report_.route);
}

void CustomReportCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    StyleHelper::buildBoxDecoration().paint(p, rect());
}

void CustomReportCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool large = Responsive::isLargeScreen(this);
    // Rebuilding only when the flag flips keeps the existing row through the many resizes that
    // stay within one screen size.
    if (large != largeScreen_) {
        largeScreen_ = large;
        rebuildRow();
    }
}
