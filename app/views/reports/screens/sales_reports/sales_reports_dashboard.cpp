/*
 * Fills a page titled "Sales Reports" with a grid of entries, each pairing a translated title with
 * a route. The constructor makes the outer layout first, then build() puts the page into it. The
 * titles are plain strings fixed when entries() runs, so a language change runs build() again to
 * replace the whole page.
 */
#include "views/reports/screens/sales_reports/sales_reports_dashboard.h"

#include "core/localization/app_language.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QVBoxLayout>

SalesReportsDashboard::SalesReportsDashboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SalesReportsDashboard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
}

QList<DepartmentEntity> SalesReportsDashboard::entries()
{
    return {
        {tx(u"تقارير حركة المبيعات", u"Sales Movement Reports", u"Satış Hareketleri Raporları"), QStringLiteral("/salesMovementReport"), false},
        {tx(u"تقارير خصومات المبيعات", u"Sales Discount Reports", u"Satış İndirim Raporları"), QStringLiteral("/salesDiscountsReport"), false},
        {tx(u"تقارير مردودات المبيعات", u"Sales Returns Reports", u"Satış İade Raporları"), QStringLiteral("/salesReturnsReport"), false},
        {tx(u"تقارير الأصناف الأعلى مبيعًا", u"Top Selling Items Reports", u"En Çok Satan Ürünler Raporları"), QStringLiteral("/topSellingItemsReport"), false},
        {tx(u"تقرير المبيعات حسب الوقت", u"Sales by hour", u"Saate göre satışlar"), QStringLiteral("/salesByHourReport"), false},
    };
}

void SalesReportsDashboard::build()
{
    // Empties the layout first, so a second call replaces the page instead of adding another below
    // it. takeAt() hands the item over to the caller, and deleting a layout item leaves its widget
    // alive, so both are deleted.
    while (QLayoutItem *item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString title = tx(u"تقارير المبيعات", u"Sales Reports", u"Satış Raporları");
    ReportPageFrame::Args args;
    args.title = title;
    args.section = title;
    auto *frame = new ReportPageFrame(args, this);
    auto *grid = new CustomGirdView(entries(), frame->body()->parentWidget());
    grid->setObjectName(QStringLiteral("salesReportsGrid"));
    frame->body()->addWidget(grid);
    layout()->addWidget(frame);
}

void SalesReportsDashboard::changeEvent(QEvent *event)
{
    // build() uses layout() without a check, so it must not run before the constructor has set the
    // outer layout.
    if (event->type() == QEvent::LanguageChange && layout())
        build();
    QWidget::changeEvent(event);
}
