/*
 * Draws the main reports page: a statistics section with five figures and a section of tiles
 * leading to the report groups. build() lays out the frame, the two headings and two empty slots,
 * which renderCounters() and renderTiles() then fill. Each slot can be refilled alone: a changed
 * figure redraws only the counters, and a gate reading only the tiles. A language change runs
 * build() again. ReportDashboardTileGrid places the tiles by its own arithmetic instead of a
 * layout.
 */
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "services/sync/power_sync_manager.h"

#include "bindings/registry.h"
#include "controllers/reports/reports_controller.h"
#include "controllers/reports/report_data_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/layout_clear.h"
#include "services/auth/auth_service.h"
#include "views/reports/widgets/custom_report_card.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The key is the name of the report right that permittedTiles() checks. It points at a string
// literal, so copies of the struct may share it.
struct GatedTile {
    const char *key;
    Report report;
};

Report tile(const char *icon, QString title, const char *route)
{
    Report r;
    r.iconName = QString::fromLatin1(icon);
    r.title = std::move(title);
    r.route = QString::fromLatin1(route);
    return r;
}

// The order here is the order on the page. The list is made at each call, so its titles follow the
// active language.
QList<GatedTile> gatedTiles()
{
    return {
        {"reports_items", tile("element-3", tx(u"تقارير الأصناف", u"Items Reports", u"Ürün Raporları"), "/items_reports_dashboard_screen")},
        {"reports_suppliers", tile("group", tx(u"تقارير الموردين", u"Suppliers Reports", u"Tedarikçi Raporları"), "/general_supplier_report_screen")},
        {"reports_customers", tile("people", tx(u"تقارير الزبائن", u"Customers Reports", u"Müşteri Raporları"), "/general_customer_report_screen")},
        {"reports_expenses", tile("dollar-circle", tx(u"تقارير المصروفات", u"Expenses Reports", u"Gider Raporları"), "/expense_reports_dashboard_screen")},
        {"reports_employees", tile("profile-2user", tx(u"تقارير الموظفين", u"Employees Reports", u"Çalışan Raporları"), "/employees_report_screen")},
        {"reports_sales", tile("ticket-2", tx(u"المبيعات", u"Sales", u"Satışlar"), "/sales_report_dashboard_screen")},
        {"reports_inventory", tile("ticket", tx(u"كشف الجرد", u"Inventory Report", u"Envanter Raporu"), "/inventory_report_screen")},
        {"reports_profitability", tile("receipt-item", tx(u"تقارير الربحية", u"Profitability Reports", u"Kârlılık Raporları"), "/profitability_reports_screen_screen")},
    };
}

Report counter(const char *icon, QString title, QString value)
{
    Report r;
    r.iconName = QString::fromLatin1(icon);
    r.title = std::move(title);
    r.value = std::move(value);
    return r;
}

// Sets only the weight; the pixel size is left to sizeTitles(), since it depends on the screen.
QLabel *sectionTitle(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setContentsMargins(0, 12, 0, 12);
    return l;
}

} // namespace

// ---- ReportDashboardTileGrid ----

ReportDashboardTileGrid::ReportDashboardTileGrid(QList<Report> tiles, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportTileGrid"));
    // The flag tells an enclosing layout to ask heightForWidth(), as the height needed depends on
    // how many columns fit.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (Report &report : tiles) {
        // Read before the report is moved into the card, since the moved-from report may no longer
        // hold its route.
        const QString route = report.route.value_or(QString());
        auto *card = new CustomReportCard(std::move(report), this);
        card->setObjectName(QStringLiteral("reportTile_") + route);
        cards_ << card;
    }
}

// Cells are a third as high as they are wide, with gaps of 17 across and 16 down. For 8 tiles in 4
// columns at width 1000, a cell is (1000 - 51) / 4 = 237.25 wide, and two lines need 2 * 79.08 +
// 16 = 174.17, rounded up to 175.
int ReportDashboardTileGrid::heightForWidth(int width) const
{
    if (cards_.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    const double cellWidth = (width - (columns - 1) * 17.0) / columns;
    // Integer division that rounds up: 9 cards in 4 columns give 12 / 4 = 3 lines.
    const int lines = int((cards_.size() + columns - 1) / columns);
    return int(std::ceil(lines * cellWidth / 3.0 + (lines - 1) * 16.0));
}

QSize ReportDashboardTileGrid::sizeHint() const
{
    // Before the first layout there may be no width yet, so 1000 stands in to give a usable
    // height.
    const int w = width() > 0 ? width() : 1000;
    return {w, heightForWidth(w)};
}

// Uses the same gaps and the same 3:1 cells as heightForWidth(). The two must change together, or
// the cards would no longer fit the reserved height.
void ReportDashboardTileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int columns = columnsFor(w);
    const double cellWidth = (w - (columns - 1) * 17.0) / columns;
    const double cellHeight = cellWidth / 3.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < cards_.size(); ++i) {
        const double x = (i % columns) * (cellWidth + 17.0);
        const double y = (i / columns) * (cellHeight + 16.0);
        // Right-to-left mirrors x so that the first card starts at the right edge: at width 1000
        // with 237.25 wide cells, card 0 goes to 762 instead of 0.
        cards_[i]->setGeometry(int(rtl ? w - x - cellWidth : x), int(y), int(cellWidth), int(cellHeight));
    }
    // Setting a minimum height can cause another layout pass, so it is set only when the value
    // differs.
    if (minimumHeight() != heightForWidth(w))
        setMinimumHeight(heightForWidth(w));
}

// ---- ReportDashboardScreen ----

QList<Report> ReportDashboardScreen::permittedTiles(const std::function<bool(const QString &)> &hasReportPermission,
                                                    bool canViewCostPrices)
{
    // The rights come in as arguments, so the filter itself depends on no service; tiles()
    // supplies the signed-in user's.
    QList<Report> out;
    for (GatedTile &t : gatedTiles()) {
        const QString key = QString::fromLatin1(t.key);
        // An empty function counts as no right at all, because calling it would throw.
        if (!hasReportPermission || !hasReportPermission(key))
            continue;
        // Profitability needs two rights: the report's own and the one to see cost prices.
        if (key == QLatin1String("reports_profitability") && !canViewCostPrices)
            continue;
        out << std::move(t.report);
    }
    return out;
}

QList<Report> ReportDashboardScreen::tiles()
{
    // With no AuthService registered there are no rights to ask for, so the page shows its empty
    // message rather than ungated tiles.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return {};
    const AuthService &auth = Registry::instance().get<AuthService>();
    return permittedTiles([&auth](const QString &key) { return auth.hasReportPermission(key); }, auth.canViewCostPrices());
}

QList<Report> ReportDashboardScreen::counters(const ReportsController &c)
{
    return {
        counter("profile-2user", tx(u"الموظفين", u"Employees", u"Çalışanlar"), QString::number(c.employeesCount.get())),
        counter("people", tx(u"الزبائن", u"Customers", u"Müşteriler"), QString::number(c.customersCount.get())),
        counter("element-3", tx(u"الأصناف", u"Items", u"Ürünler"), QString::number(c.productsCount.get())),
        counter("group", tx(u"الموردين", u"Suppliers", u"Tedarikçiler"), QString::number(c.suppliersCount.get())),
        counter("box", tx(u"الصندوق", u"Cash Box", u"Kasa"), CurrencyHelper::formatAmount(c.cashBox.get())),
    };
}

ReportDashboardScreen::ReportDashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportDashboardScreen"));
    // The controller is optional: without it the statistics slot stays empty and the tiles still
    // work.
    if (Registry::hasInstance() && Registry::instance().isRegistered<ReportsController>()) {
        controller_ = &Registry::instance().get<ReportsController>();
        // Any of the five values changing redraws the statistics once per turn of the event loop.
        for (ObservableBase *value : std::initializer_list<ObservableBase *>{
                 &controller_->employeesCount, &controller_->customersCount, &controller_->productsCount,
                 &controller_->suppliersCount, &controller_->cashBox})
            connect(value, &ObservableBase::changed, this, [this] {
                if (countersPending_)
                    return;
                // The flag is raised by the first change and cleared when the timer fires, so five
                // figures changing together cause one redraw. With this as the context object, the
                // timer does nothing once the page is destroyed.
                countersPending_ = true;
                QTimer::singleShot(0, this, [this] {
                    countersPending_ = false;
                    renderCounters();
                });
            });
        // The page starts a load of its own only when followFigures() returns false.
        if (!controller_->followFigures(this))
            startDetached(controller_->loadReports(), controller_);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // build() takes items from layout(), so the outer layout must exist first. The gates start
    // last, when the tile slot is there to be filled.
    build();
    startOperatorScopedGates(this);
}

ReportDashboardScreen::~ReportDashboardScreen()
{
    stopOperatorScopedGates();
}

void ReportDashboardScreen::build()
{
    // Deletes the old frame at once, together with its headings and slots. countersSlot_ and
    // tilesSlot_ are assigned again further down, before the two render calls use them.
    while (QLayoutItem *item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    ReportPageFrame::Args frameArgs;
    frameArgs.title = tx(u"التقارير", u"Reports", u"Raporlar");
    frameArgs.desktopLabel = false;
    frameArgs.narrowAppBar = false;
    auto *frame = new ReportPageFrame(frameArgs, this);
    QVBoxLayout *body = frame->body();
    // The widget that carries the body layout, used as parent so that the headings belong to the
    // frame and go away with it.
    QWidget *content = body->parentWidget();
    titles_.clear();
    titles_ << sectionTitle(tx(u"إحصائيات عامة", u"General Statistics", u"Genel İstatistikler"),
                            QStringLiteral("reportStatisticsTitle"), content);
    body->addWidget(titles_.constLast());
    countersSlot_ = new QVBoxLayout;
    countersSlot_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(countersSlot_);
    titles_ << sectionTitle(tx(u"التقارير", u"Reports", u"Raporlar"), QStringLiteral("reportTilesTitle"), content);
    body->addWidget(titles_.constLast());
    // Must follow both headings, as it goes through titles_.
    sizeTitles();
    tilesSlot_ = new QVBoxLayout;
    tilesSlot_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(tilesSlot_);
    layout()->addWidget(frame);
    renderCounters();
    renderTiles();
}

void ReportDashboardScreen::renderCounters()
{
    if (!countersSlot_)
        return;
    // Cleared before the controller is checked, so figures from a controller that has gone do not
    // stay on screen.
    clearLayout(countersSlot_);
    if (!controller_)
        return;
    auto *grid = new CustomExplinationGrid(counters(*controller_), true, countersSlot_->parentWidget());
    int n = 1;
    // Only direct children are numbered, so a container nested inside a card cannot shift the
    // names. The five cards become reportCounter_1 to reportCounter_5.
    for (QWidget *card : grid->findChildren<CustomLabeledContainer *>(QString(), Qt::FindDirectChildrenOnly))
        card->setObjectName(QStringLiteral("reportCounter_%1").arg(n++));
    countersSlot_->addWidget(grid);
}

void ReportDashboardScreen::renderTiles()
{
    if (!tilesSlot_)
        return;
    clearLayout(tilesSlot_);
    const QList<Report> permitted = tiles();
    // Reached both when no right is granted and when tiles() finds no AuthService.
    if (permitted.isEmpty()) {
        auto *empty = new QLabel(tx(u"لا يوجد محتوى للعرض حاليًا", u"Nothing to show yet", u"Henüz gösterilecek içerik yok"));
        empty->setObjectName(QStringLiteral("reportTilesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        QFont f = empty->font();
        f.setPixelSize(16);
        empty->setFont(f);
        tilesSlot_->addWidget(empty);
        return;
    }
    tilesSlot_->addWidget(new ReportDashboardTileGrid(permitted, tilesSlot_->parentWidget()));
}

// Only the tiles are redrawn, since the counters do not depend on rights.
void ReportDashboardScreen::readRoleGates()
{
    // Read at every build: the tiles follow the signed-in user and the terminal's operator.
    renderTiles();
}

void ReportDashboardScreen::sizeTitles()
{
    // Semibold, 20 px on large screens and 16 px otherwise.
    const int size = Responsive::isLargeScreen(this) ? 20 : 16;
    for (const QPointer<QLabel> &title : std::as_const(titles_)) {
        // A heading deleted with an earlier frame reads as null and is skipped. One already at the
        // right size is left alone, so frequent resizes do not set fonts and trigger layouts for
        // nothing.
        if (!title || title->font().pixelSize() == size)
            continue;
        QFont f = title->font();
        f.setPixelSize(size);
        title->setFont(f);
    }
}

// Sized again on showing, because the screen class found during construction may differ from that
// of the window the page ends up in.
void ReportDashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sizeTitles();
}

void ReportDashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeTitles();
}

void ReportDashboardScreen::changeEvent(QEvent *event)
{
    // build() uses layout() without a check, so an event that comes before the constructor has
    // made it must not get through.
    if (event->type() == QEvent::LanguageChange && layout())
        build();
    QWidget::changeEvent(event);
}
