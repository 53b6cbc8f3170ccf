/*
 * Opens and closes the three drop-down panels, exports the displayed rows and registers the page's
 * route. Each panel has a slot that is null while closed, and a toggle reads it to decide which
 * way to go. A choice in the print panel starts _exportProducts, which checks the role again,
 * builds headers and rows, and hands them to the replaceable exporter or to the report service.
 * The outcome is reported only if the screen still exists by then.
 */
#include "views/categories/screens/categories_screen.h"
#include "views/reports/widgets/export_notice.h"
#include "views/categories/screens/categories_screen_helpers.h"

using namespace catalogue_screen;

// ---- panels --------------------------------------------------------------------------------------

void CategoriesScreen::showPanel(CatalogPanelLayer *&slot, CatalogPanelLayer *panel)
{
    // A null panel leaves the slot as it was, so the next toggle tries to open again.
    if (!panel)
        return;
    slot = panel;
    panel->show();
    // The panel has to be raised to lie above the screen's other child widgets.
    panel->raise();
}

// Does nothing on an empty slot, so closing twice is harmless.
void CategoriesScreen::removePanel(CatalogPanelLayer *&slot)
{
    if (!slot)
        return;
    CatalogPanelLayer *panel = slot;
    // The slot is emptied before the panel is hidden, so a dismissal callback that arrives during
    // the hide finds nothing left to remove.
    slot = nullptr;
    panel->hide();
    // Deletion waits for the event loop because the request to close can come from the panel's own
    // callback, which is still running.
    panel->deleteLater();
}

void CategoriesScreen::_toggleFilterOverlay()
{
    if (filterPanel_)
        return _removeFilterOverlay();
    showPanel(filterPanel_, FilterOverlayWidget::show(filterButton_, this, controller_, [this] { _removeFilterOverlay(); }));
}

void CategoriesScreen::_toggleSortOverlay()
{
    if (sortPanel_)
        return _removeSortOverlay();
    showPanel(sortPanel_, SortOverlayWidget::show(sortButton_, this, controller_, [this] { _removeSortOverlay(); }));
}

void CategoriesScreen::_togglePrintOverlay()
{
    if (printPanel_)
        return _removePrintOverlay();
    // The callbacks hold a QPointer, so a choice delivered after the screen is gone does nothing.
    QPointer<CategoriesScreen> self(this);
    showPanel(printPanel_, PrintOverlayWidget::show(
                               printButton_, this, [self] { if (self) self->_removePrintOverlay(); },
                               [self](const QString &value) {
                                   // Values other than these three are ignored. The export runs
                                   // detached because this callback can't await it.
                                   if (self && (value == QLatin1String("pdf") || value == QLatin1String("excel") ||
                                                value == QLatin1String("print")))
                                       startDetached(self->_exportProducts(value), self);
                               }));
}

void CategoriesScreen::_removeFilterOverlay() { removePanel(filterPanel_); }
void CategoriesScreen::_removeSortOverlay() { removePanel(sortPanel_); }
void CategoriesScreen::_removePrintOverlay() { removePanel(printPanel_); }

// ---- export --------------------------------------------------------------------------------------

QStringList CategoriesScreen::_exportHeaders()
{
    return {tx(u"اسم الصنف", u"Category Name", u"Kategori Adı"),
            tx(u"الحالة", u"Status", u"Durum"),
            catalogArEn(u"الكمية الحالية", u"Current Quantity"),
            tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"),
            tx(u"سعر البيع", u"Sell Price", u"Satış Fiyatı"),
            tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi")};
}

// Covers displayedProducts, the window loaded so far: with 50 of 200 filtered rows loaded, 50 are
// exported. Without a controller the result is empty.
QList<QStringList> CategoriesScreen::_exportRows() const
{
    QList<QStringList> rows;
    if (!controller_)
        return rows;
    rows.reserve(controller_->displayedProducts.size());
    // A missing sell price is written as the amount 0, while a missing or invalid expiry date
    // becomes "-". The cost has its own fallback to "-".
    for (const OrganizationProductModel &p : controller_->displayedProducts)
        rows << QStringList{p.name,
                            catalogStatusText(p.stockStatus()),
                            formatQty(p.quantity),
                            catalogExportCostText(p),
                            CurrencyHelper::formatAmount(p.sellPrice.value_or(0)),
                            p.expireDate && p.expireDate->isValid() ? p.expireDate->toString(QStringLiteral("yyyy-MM-dd"))
                                                                    : QStringLiteral("-")};
    return rows;
}

QCoro::Task<void> CategoriesScreen::_exportProducts(QString kind)
{
    QPointer<CategoriesScreen> self(this);
    // The acting operator may have changed while the panel was open: ask again now.
    readRoleGates();
    if (!_canExport)
        co_return;
    // Nothing to export is reported to the user, whereas a missing permission ends without a
    // message.
    if (!controller_ || controller_->displayedProducts.isEmpty()) {
        startDetached(AppSnackBar::info(somethingWentWrong(), std::nullopt, this), this);
        co_return;
    }
    // Once this test has passed, the last branch below can only mean print.
    if (kind != QLatin1String("pdf") && kind != QLatin1String("excel") && kind != QLatin1String("print"))
        co_return;
    const QString failure = tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ");
    QString error;
    bool failed = false;
    try {
        // Headers and rows are taken before the first suspension, so one export is a single
        // snapshot even if the list changes while the file is written.
        const QStringList headers = _exportHeaders();
        const QList<QStringList> rows = _exportRows();
        const QString title = tx(u"اسم الصنف", u"Category Name", u"Kategori Adı");
        const QString base = QStringLiteral("items_products");
        ExportResult result;
        // A local copy keeps the callable alive while its coroutine is suspended, even if the
        // shared one is replaced meanwhile.
        const Exporter deliver = exporter();
        if (deliver)
            result = co_await deliver(kind, base, headers, rows, title);
        else if (kind == QLatin1String("pdf"))
            result = co_await ReportExportService::exportPdf(base, headers, rows, title);
        else if (kind == QLatin1String("excel"))
            result = co_await ReportExportService::exportExcel(base, headers, rows);
        else
            result = co_await ReportExportService::printTable(headers, rows, title);
        if (self)
            ExportNotice::showSaved(result, self);
        // A destroyed screen and a successful export both end here; from here on, result is a
        // failure without an exception.
        if (!self || result.ok)
            co_return;
        failed = true;
        // A failed result may carry no text; the message then reads "Export failed: no viewer
        // available".
        error = result.error.value_or(QStringLiteral("no viewer available"));
    } catch (const std::exception &e) {
        // Exceptions are only recorded here and join the failed results, so both kinds reach the
        // same message below.
        failed = true;
        error = QString::fromUtf8(e.what());
    }
    if (self && failed)
        startDetached(AppSnackBar::danger(failure + error, std::nullopt, self), self);
}

// ---- route ---------------------------------------------------------------------------------------

void registerCategoriesRoutes()
{
    RouteTable::setScreen(QStringLiteral("/categories_screen"), [](const QVariantMap &) {
        // The lookup happens when the page is built, not when the route is registered. A
        // controller registration is preferred to a plain one, and with neither the screen is
        // still created, with a null controller.
        OrganizationProductsController *controller = nullptr;
        if (Registry::hasInstance()) {
            Registry &registry = Registry::instance();
            if (registry.isControllerRegistered<OrganizationProductsController>())
                controller = &registry.controller<OrganizationProductsController>();
            else if (registry.isRegistered<OrganizationProductsController>())
                controller = &registry.get<OrganizationProductsController>();
        }
        return static_cast<QWidget *>(new CategoriesScreen(controller));
    });
}
