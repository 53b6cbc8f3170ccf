/*
 * Builds the hub page of the item reports: a title header over a grid of tiles, each pairing a
 * localized name with the route of its report. Everything on the page comes from build(), which
 * empties the outer layout and makes the widgets anew. A gate reading, a language change and a
 * resize across the desktop breakpoint all lead there.
 */
#include "views/reports/screens/categories/items_reports_dashboard.h"

#include "core/widgets/layout_clear.h"
#include "views/reports/screens/categories/item_report_screen.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/shell/desktop_layout.h"
#include "views/reports/widgets/report_page_frame.h"
#include "views/shell/header.h"

#include "controllers/reports/report_data_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/responsive.h"

#include <QEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

// outer_ and built_ are set before the gates start, because readRoleGates() leads straight into
// build(), which needs both.
ItemsReportsDashboard::ItemsReportsDashboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ItemsReportsDashboard"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    built_ = true;
    startOperatorScopedGates(this);
}

ItemsReportsDashboard::~ItemsReportsDashboard()
{
    // Stopped here, while readRoleGates() still resolves to this class's override.
    stopOperatorScopedGates();
}

QString ItemsReportsDashboard::title()
{
    return tx(u"تقارير الأصناف", u"Items Reports", u"Ürün Raporları");
}

QList<DepartmentEntity> ItemsReportsDashboard::tiles()
{
    QList<DepartmentEntity> out{
        {tx(u"تقارير الأصناف الحالية", u"Current Item Reports", u"Mevcut Ürün Raporları"), QStringLiteral("/current_item_reports_screen")},
        {tx(u"تقرير حركات الأصناف", u"Items Movements Report", u"Ürün Hareketleri Raporu"), QStringLiteral("/reports_item_movement_screen")},
        {tx(u"تقرير حركة الصنف", u"Item Movement Report", u"Ürün Hareketi Raporu"), QStringLiteral("/item_movement_report")},
        {tx(u"تقارير الأصناف المنتهية", u"Expired Items Report", u"Süresi Geçmiş Ürünler Raporu"), QStringLiteral("/reports_expired_items_screen")},
        {tx(u"تقرير أصناف حد الطلب", u"Reorder Point Items Report", u"Yeniden Sipariş Noktası Ürün Raporu"), QStringLiteral("/reorder_point_items_report")},
        {tx(u"تقارير الأصناف الراكدة", u"Slow Moving Items Report", u"Yavaş Dönen Ürünler Raporu"), QStringLiteral("/slow_moving_Items_report_screen")},
    };
    // Appended last, so the six tiles above keep their places whether or not this right is held.
    if (ReportDataController::hasReportRight(QStringLiteral("reports_profitability"), true))
        out.append({tx(u"تقارير أرباح الأصناف", u"Item Profit Reports", u"Ürün Kâr Raporları"), QStringLiteral("/per_item_profitability_report_screen")});
    return out;
}

void ItemsReportsDashboard::build()
{
    if (!built_)
        return;
    clearLayout(outer_);
    // A page that is not yet inside a window is its own window(), and its width says nothing about
    // the screen. The navigator's window is measured then, or 1280 is assumed when there is no
    // stack.
    desktop_ = Responsive::isDesktop(window() && window() != this ? window()->width()
                                     : (AppNavigator::stack() ? AppNavigator::stack()->window()->width() : 1280));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(desktop_ ? 24 : 16, 0, desktop_ ? 24 : 16, 0);
    column->setSpacing(0);
    if (desktop_) {
        outer_->addWidget(ReportPageFrame::header(title(), std::nullopt, this));
        column->addWidget(new CustomDesktopLabel(title(), false, content));
        column->addSpacing(36);
    } else {
        outer_->addWidget(reportAppBar(title(), this));
        column->addSpacing(22);
    }
    // Each build makes another grid, so a pointer taken from grid() should not be kept across
    // builds.
    grid_ = new CustomGirdView(tiles(), content);
    grid_->setObjectName(QStringLiteral("items_reports_grid"));
    column->addWidget(grid_);
    outer_->addWidget(new DesktopLayout(new ReportScrollView(content)), 1);
}

void ItemsReportsDashboard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        build();
    QWidget::changeEvent(event);
}

void ItemsReportsDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QWidget *w = window();
    // desktop_ holds the layout chosen at the last build, so resizes that stay on one side of the
    // breakpoint rebuild nothing.
    if (w && w != this && Responsive::isDesktop(w->width()) != desktop_)
        build();
}
