/*
 * Declares the catalogue page, its empty state and the replaceable functions through which it
 * opens dialogs, scans and exports. The controller holds the product lists and filter flags;
 * render reads them, picks one Mode, and either rebuilds the body or updates the list in place.
 * User actions run as coroutines that call the controller or a service and then refresh. The
 * screen can be destroyed while one of them is suspended, so they test a QPointer to it before
 * touching its members again.
 */
#pragma once

#include "core/utils/debouncer.h"
#include "models/organization_products/organization_product_model.h"
#include "models/purchasing_items/purchase_search_product_model.h"
#include "services/products/scanned_code_lookup.h"
#include "services/report_export_service.h"
#include "views/products/widgets/add_product_dialog.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class CatalogPanelLayer;
class MyTextField;
class OrganizationProductsController;
class PurchasingItemsService;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SearchWithScanner;
namespace syncdb {
class Watch;
}

// The cost the catalogue export shows: the average cost, else the cost price, else the last
// purchase cost, the first above 0, as an amount; "-" when none is.
QString catalogExportCostText(const OrganizationProduct &product);

// The empty and miss states of the catalogue, behind the strict first-sync gate.
class EmptyProductsState : public QWidget {
    Q_OBJECT
public:
    // Both callbacks are optional: the screen fills them according to why the list is empty, and
    // leaves both unset for a scan that matched nothing.
    struct Args {
        std::function<void()> onAdd;
        QString addLabel;
        bool isFiltered = false;
        ProductSearchSource source = ProductSearchSource::text;
        bool fromTextSearch = true;
        std::function<void()> onClear;
    };
    explicit EmptyProductsState(Args args, QWidget *parent = nullptr);
};

// The pharmacy's catalogue page: its products with live stock figures and statistics, search,
// stock filters, sorting, scanning, export, and the ways to add, edit and see a product and an
// edit waiting for review.
class CategoriesScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    // The controller is not owned and may be null, as it is when the route finds none registered,
    // so render and the user actions test controller_ first.
    explicit CategoriesScreen(OrganizationProductsController *controller, QWidget *parent = nullptr);
    ~CategoriesScreen() override;

    void readRoleGates() override;

    // The code is taken by value because the coroutine still needs it after its first suspension.
    QCoro::Task<void> _handleScannedCode(QString code);
    QCoro::Task<void> _onBarcodeScanned();
    void _onSearchChanged();
    void _onScroll();
    void _loadMoreProducts();
    QCoro::Task<void> _onAddButtonTap();
    QCoro::Task<void> _openPendingProductDialog();
    QCoro::Task<void> _openPendingProductDialogEmpty();
    QCoro::Task<void> _openEditProductDialog(OrganizationProductModel product);
    QCoro::Task<void> _showPendingReview(OrganizationProductModel product);
    QCoro::Task<void> _refreshAwaitingReview();
    void _subscribeToMultiStorageFlag();
    QCoro::Task<void> _refresh();

    // Export (pdf, excel, print) of the displayed rows.
    QCoro::Task<void> _exportProducts(QString kind);
    static QStringList _exportHeaders();
    QList<QStringList> _exportRows() const;

    void _toggleFilterOverlay();
    void _toggleSortOverlay();
    void _togglePrintOverlay();
    void _removeFilterOverlay();
    void _removeSortOverlay();
    void _removePrintOverlay();
    // Null while the panel is closed; the toggles read the same pointer to choose between opening
    // and closing.
    CatalogPanelLayer *filterPanel() const { return filterPanel_; }
    CatalogPanelLayer *sortPanel() const { return sortPanel_; }
    CatalogPanelLayer *printPanel() const { return printPanel_; }

    bool canExport() const { return _canExport; }
    bool multiStorageEnabled() const { return _multiStorageEnabled; }
    const QSet<QString> &awaitingReviewIds() const { return _awaitingReviewIds; }
    std::optional<QString> lastScannedCode() const { return _lastScannedCode; }
    bool isOpeningEdit() const { return _isOpeningEdit; }
    MyTextField *searchField() const;
    QScrollArea *listArea() const { return scroll_; }

    // Replaceable parts: the export's deliverer (kind, file base, headers, rows, title; unset: the
    // report export service), the camera scanner, the creation confirmation and the product dialogs.
    using Exporter = std::function<QCoro::Task<ExportResult>(QString kind, QString fileBase, QStringList headers,
                                                             QList<QStringList> rows, QString title)>;
    // Static, so assigning to the returned reference affects exports from any screen and not just
    // one instance.
    static Exporter &exporter();
    using ScannerOpener = std::function<QCoro::Task<std::optional<QVariantMap>>(QWidget *context)>;
    // While unset, _onBarcodeScanned ends without scanning.
    static ScannerOpener &scannerOpener();
    using Confirm = std::function<QCoro::Task<bool>(QWidget *context)>;
    // While unset, nothing counts as confirmed and no creation dialog opens.
    static Confirm &confirmCreate();
    using CreateDialog = std::function<QCoro::Task<std::optional<PurchaseSearchProductModel>>(
        QWidget *context, AddProductDialogParams params, AddProductDialog<PurchaseSearchProductModel>::OnSubmit onSubmit)>;
    // Called without a test for an empty function, so it must be set before a creation is
    // confirmed. An empty result means that the dialog closed without creating a product.
    static CreateDialog &createDialog();
    using EditDialog = std::function<QCoro::Task<std::optional<bool>>(QWidget *context, AddProductDialogParams params,
                                                                      AddProductDialog<bool>::OnSubmit onSubmit)>;
    // The result has three cases: true for an edit sent to review, false for one saved outright,
    // empty for a dialog closed without saving.
    static EditDialog &editDialog();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // None says that no body counts as current, so the next render builds one whichever mode it
    // picks.
    enum Mode { None = -1, Scan, Loading, Error, List, Empty };
    void render();
    void renderList();
    void retranslate();
    void clearBody();
    QWidget *cardFor(const OrganizationProductModel &product, QWidget *parent);
    void buildMoreCards(int generation, bool all);
    // A rebuilt list of 30 rows therefore appears in turns of 12, 12 and 6 cards.
    static constexpr int kCardsPerTurn = 12;
    QWidget *buildScanResultsView();
    QWidget *buildEmptyState();
    void clearSearchField();
    void focusSearchField();
    void showPanel(CatalogPanelLayer *&slot, CatalogPanelLayer *panel);
    void removePanel(CatalogPanelLayer *&slot);
    AddProductDialogParams dialogParams(PurchasingItemsService &service) const;
    QCoro::Task<void> openCreateDialog(std::optional<QString> initialName, std::optional<QString> initialBarcode, bool clearsScan);

    QPointer<OrganizationProductsController> controller_;
    Debouncer debouncer_{300};
    std::optional<QString> _lastScannedCode;
    CatalogPanelLayer *filterPanel_ = nullptr;
    CatalogPanelLayer *sortPanel_ = nullptr;
    CatalogPanelLayer *printPanel_ = nullptr;
    bool _multiStorageEnabled = false;
    QPointer<syncdb::Watch> flagWatch_;
    bool _canExport = false;
    // Holds productId values, not the row ids that go into shownIds_.
    QSet<QString> _awaitingReviewIds;
    bool _isOpeningEdit = false;

    QLabel *title_ = nullptr;
    QToolButton *filterButton_ = nullptr;
    QToolButton *sortButton_ = nullptr;
    QToolButton *printButton_ = nullptr;
    QToolButton *refreshButton_ = nullptr;
    SearchWithScanner *search_ = nullptr;
    QVBoxLayout *chipsHolder_ = nullptr;
    QWidget *chips_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    // The widget that fills the body. In list mode scroll_, cards_, stats_ and footer_ point
    // inside it, so they must be reset together with it.
    QWidget *current_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
    QWidget *stats_ = nullptr;
    QWidget *footer_ = nullptr;
    // One key per row of the last list render, compared with the new keys to tell an append from a
    // redraw.
    QStringList shownIds_;
    // How many leading rows of displayedProducts have a card; it trails the row count while a
    // rebuild is still running.
    int builtCount_ = 0;
    // Raised whenever the cards are thrown away, so that a queued card-building turn can see that
    // it is out of date.
    int buildGeneration_ = 0;
    // Forces a redraw for changes the row keys don't carry, such as the review marks and the
    // multi-storage setting.
    bool cardsDirty_ = false;
    Mode mode_ = None;
};

void registerCategoriesRoutes();
