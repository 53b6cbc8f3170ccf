#pragma once

#include "views/terminal/terminal_operator_chip.h"

#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_data.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_menus.h"

#include "core/utils/coalesced_call.h"
#include "core/utils/item_report_sorts.h"
#include "models/reports/current_item_report_model.h"
#include "services/report_export_service.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

// What one export of a report screen hands to the export engine: the file base name, the columns and
// rows before the user's column choice, and the document title.
struct ReportExportJob {
    QString fileBase;
    QStringList headers;
    QList<QStringList> rows;
    QString title;
};

// The frame every item and stocktaking report screen shares: the report right of its tile checked
// at creation and at every operator change (without it the no-permission state and no controller),
// the export right, the desktop header with its breadcrumb and large title or the narrow app bar,
// and the export callback's run through the export engine with its failure snack bar.
class ItemReportScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    ~ItemReportScreen() override;

    void readRoleGates() override;
    bool allowed() const { return allowed_; }
    bool canExport() const { return canExport_; }
    // The route argument ("argument" of the route's arguments) the screen was opened with.
    QString routeArgument() const { return routeArgument_; }

    // The cost-price right of the signed-in user or terminal operator; false without a sign-in service.
    static bool canViewCostPrices();
    // Runs one export of kind "pdf", "excel" or "print" and shows "Export failed: …" while the screen
    // is still shown.
    QCoro::Task<void> runExport(QString kind, ReportExportJob job);
    using Exporter = std::function<QCoro::Task<ExportResult>(QString kind, ReportExportJob job)>;
    // Replaces the export engine in tests.
    static Exporter &exporterForTests();

    // The export callback of the report header: the screen's export job run through the engine.
    QCoro::Task<void> _handleExport(QString kind);
    // What an export hands to the engine: the listed rows in the chosen order, cut to the chosen
    // columns. Screens without a card list export nothing here.
    virtual ReportExportJob exportJob() const { return {}; }
    // Where the rows of a long report are laid out off the UI thread: a function making the export
    // job from copies of what it needs, run in a worker; none: exportJob() on the UI thread.
    virtual std::function<ReportExportJob()> exportJobMaker() const { return {}; }
    const QStringList &selectedColumns() const { return selectedColumns_; }
    void setSelectedColumns(QStringList columns);
    ReportCardList *cardList() const { return list_; }

    static QString itemsReportsSection();
    static QString exportFailedPrefix();

protected:
    ItemReportScreen(QString permissionKey, QVariantMap arguments, QWidget *parent);
    // Called at the end of the subclass constructor: reads the gates and builds the page.
    void start();
    virtual QString pageTitle() const = 0;
    virtual QString sectionTitle() const { return itemsReportsSection(); }
    virtual bool showsDesktopLabel() const { return true; }
    // The page part of the header's breadcrumb; none: the section alone.
    virtual std::optional<QString> breadcrumbPage() const { return pageTitle(); }
    // The page's side margins on a desktop-width window.
    virtual int desktopInset() const { return 24; }
    // The first time the report right holds: takes the controller and listens to it.
    virtual void attach() = 0;
    // The body under the frame; rebuilt by refresh().
    virtual void renderBody(QVBoxLayout *body) = 0;
    // Another turn of the body (several changes in one turn render once).
    void refresh() { render_.schedule(); }
    void rebuildFrame();
    // The frame and its body were replaced: widgets the screen kept of the old body are gone.
    virtual void frameRebuilt() {}
    // Redraws the body whenever one of the values changes.
    void watch(const QList<ObservableBase *> &values);
    // The card list of the body, made at its first use.
    ReportCardList *ensureCardList(QVBoxLayout *body, const QString &name);
    // A loading band or an error view in place of the card list.
    void showStatus(QVBoxLayout *body, QWidget *status);
    // Drops what showStatus put up; the card list shows again.
    void clearStatus();
    // The report header's arguments every card report shares: the title, the columns with the
    // column choice, the export callback and the export right.
    CustomReportHeader::Args reportHeaderArgs(const QString &title, const QStringList &columns);
    QWidget *page() const { return page_; }
    // The report header for what it shows (the key): the one built before while the key stays, so
    // that an open menu of it stays open while the rows change under it.
    QWidget *keptHeader(const QString &key, const std::function<QWidget *()> &build);
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void renderNow();

    QString permissionKey_;
    QString routeArgument_;
    bool allowed_ = false;
    bool attached_ = false;
    bool canExport_ = false;
    bool started_ = false;
    bool framed_ = false;
    bool desktop_ = true;
    QVBoxLayout *outer_ = nullptr;
    QPointer<QWidget> page_;
    QPointer<QWidget> header_;
    QString headerKey_;
    QPointer<ReportCardList> list_;
    QPointer<QWidget> status_;
    QStringList selectedColumns_;
    QVBoxLayout *body_ = nullptr;
    CoalescedCall render_{this, [this] { renderNow(); }};
};

// Buttons in one row without margins.
QWidget *reportButtonRow(const QList<QWidget *> &buttons);
// The export pattern of the report screens: one export of kind "pdf", "excel" or "print" through the
// export engine; a failure shows "Export failed: …" while the screen is still shown.
QCoro::Task<void> runReportExport(QWidget *screen, QString kind, ReportExportJob job);
// The narrow page bar: a back button and the centred title.
QWidget *reportAppBar(const QString &title, QWidget *parent);
// The red error icon, the message in red and a "Retry" button, centred.
QWidget *reportErrorView(const QString &message, std::function<void()> retry, QWidget *parent);
// A centred busy indicator in a band of the given height.
QWidget *reportLoadingBand(int height, QWidget *parent);

// The sort button of a report header over an order type; a choice calls the screen's setSort.
template <typename Order, typename Screen>
QWidget *reportSortButton(Screen *screen, const Order &current)
{
    QPointer<Screen> self(screen);
    return new ReportSortMenuButton<Order>(
        Order::values(), current, [](const Order &o) { return o.label(); },
        [self](const Order &o) {
            if (self)
                self->setSort(o);
        });
}

// Ranks the names of a screen's rows in a worker as they arrive, so that the first sort of them
// compares no text on the UI thread; a sort asked for before the worker is done ranks them itself.
// Only the ranks of the rows handed over last are kept. The ranks belong to the context; `ranked`,
// if given, runs on the context's thread once these rows' ranks are kept.
template <typename Row>
void rankNamesInWorker(QObject *context, ItemNameRanks<Row> *ranks, const QList<Row> &rows, const ItemSortKeys<Row> &keys,
                       std::function<void()> ranked = {})
{
    if (rows.size() < 2 || ranks->covers(rows) || ranks->wanted == rows.constData())
        return;
    ranks->wanted = rows.constData();
    auto *watcher = new QFutureWatcher<std::vector<int>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, ranks, rows, ranked = std::move(ranked)] {
        const bool kept = ranks->wanted == rows.constData() && !ranks->covers(rows);
        if (kept) {
            ranks->rows = rows;
            ranks->rank = watcher->result();
        }
        watcher->deleteLater();
        if (kept && ranked)
            ranked();
    });
    watcher->setFuture(QtConcurrent::run([rows, keys] { return ReportSortDetail::nameRanks(keys, rows); }));
}

// The stock-level texts of the item reports, in the filter menu's order.
QString stockLevelLabel(int filterIndex);
QString noMatchingItemsText();
// The filter button over a controller's stock-level chips: one option per level, ticked while the
// controller's choice holds it; a tick calls toggleStockFilter.
template <typename Controller>
QList<ReportFilterOption> stockLevelOptions(Controller *controller)
{
    QList<ReportFilterOption> options;
    const QList<StockLevelFilter> order{StockLevelFilter::negative, StockLevelFilter::zero, StockLevelFilter::reorderLimit,
                                        StockLevelFilter::available};
    for (int i = 0; i < order.size(); ++i) {
        const StockLevelFilter f = order.at(i);
        QPointer<Controller> c(controller);
        options.append({stockLevelLabel(i), [c, f] { return c && c->selectedStockFilters.get().contains(f); },
                        [c, f](bool on) {
                            if (c)
                                c->toggleStockFilter(f, on);
                        }});
    }
    return options;
}

// The sort button and the stock-level filter button side by side, as the stock report headers lead.
template <typename Controller>
QWidget *stockReportLeading(QWidget *sortButton, Controller *controller, const QString &filterName)
{
    auto *filter = new ReportFilterMenuButton(stockLevelOptions(controller), {&controller->selectedStockFilters});
    filter->setObjectName(filterName);
    return reportButtonRow({sortButton, filter});
}
