#pragma once

#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "controllers/stocktaking/stocktaking_scan_reveal.h"
#include "core/utils/coalesced_call.h"
#include "models/organization_storages/organization_storage_model.h"
#include "models/stocktaking/stocktaking_model.h"
#include "services/report_export_service.h"
#include "views/inventory/inventory_view_type.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AuthController;
class BarcodeWedgeScope;
class CustomBtnSingleSelectDropdown;
class CustomMultiSelectDropdown;
class InventoryCardDelegate;
class InventoryLinesModel;
class MyTextField;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class StocktakingController;
class StocktakingService;
class StoragesService;

// What a scan changed on the detail screen, for its messages.
struct _ScanReveal {
    std::optional<QString> storageName;
    bool employeeFilterCleared = false;
    bool unreachable = false;
};

// The counting screen of one stocktaking: its live count lines narrowed by the search, the last
// scan, the storage tab and the counting employee; the headline total; adding, editing and
// deleting lines; scanning with the wedge or the camera; export and the readiness sheet.
class TransitionInventoryScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        QPointer<AuthController> auth;
        QPointer<StocktakingController> list;
        StocktakingService *stocktakings = nullptr;
        StoragesService *storages = nullptr;
    };
    TransitionInventoryScreen(InventoryViewType viewType, std::optional<QString> stocktakingId,
                              std::optional<StocktakingModel> stocktaking, Services services, QWidget *parent = nullptr);
    ~TransitionInventoryScreen() override;

    // Installs the opener of the stocktaking list and the screen's route.
    static void registerRoutes();

    // Start-up steps.
    QCoro::Task<void> _loadMultiStorageFlag();
    QCoro::Task<void> _enforceAccessGuard();
    int storagesWaitMs = 2000;

    // Filters, in the order they apply.
    QList<StocktakingProductModel> shownLines() const;
    QList<StocktakingProductModel> _applyScanFilter(const QList<StocktakingProductModel> &lines) const;
    QList<StocktakingProductModel> _applyStorageFilter(const QList<StocktakingProductModel> &lines) const;
    QList<StocktakingProductModel> _applyEmployeeFilter(const QList<StocktakingProductModel> &lines) const;
    bool _scanFilterActive() const { return !_scanProductIds.isEmpty(); }
    bool _storageTabsVisible() const;
    QStringList _coveredStorageIds() const;
    std::optional<QString> _mainStorageIdOrNull() const;
    bool _isPrimaryJard() const;
    QString _totalCostLabel() const;
    static QStringList _inventoryColumnOptions(bool openingCount);
    QStringList visibleColumns() const;

    void _onSearchChanged();
    void _clearScanFilter();
    void _setSearchText(const QString &text);
    void setEmployeeFilter(const QString &name);
    void selectStorage(const QString &storageId);
    void setSelectedColumns(const QStringList &columns);

    // Scanning.
    QCoro::Task<void> _handleScannedCode(QString code);
    QCoro::Task<void> _applyScanResult(QString code);
    _ScanReveal _revealScannedLines(const QList<StocktakingProductModel> &matched);
    QCoro::Task<void> _onBarcodeScanned();
    // The resolver of scanned codes to product ids; unset: the catalogue's code lookup.
    std::function<QCoro::Task<QStringList>(QString code)> productIdsForCode;
    // The camera scanner (code check → its answer map); unset: the scanner screen.
    std::function<QCoro::Task<std::optional<QVariantMap>>(std::function<QCoro::Task<bool>(QString)>)> cameraScanner;

    // Lines.
    QCoro::Task<void> _openInventoryItemForm(std::optional<StocktakingProductModel> existingProduct = std::nullopt,
                                             std::optional<QString> prefilledBarcode = std::nullopt);
    QCoro::Task<void> _deleteLine(StocktakingProductModel line);
    // Pushes the count line form; unset: the form as a new page.
    using FormOpener = std::function<QCoro::Task<void>(TransitionInventoryScreen *, QWidget *form)>;
    static FormOpener &formOpener();
    // The uncounted products of the shown storage, and the correction of an approved line through
    // the server (manager only).
    QCoro::Task<void> _openUncountedDialog();
    QCoro::Task<void> _openAmendLine(StocktakingProductModel line);
    // The flows of the uncounted and amend actions; by default the two above. Tests may replace them.
    using LineFlow = std::function<QCoro::Task<void>(TransitionInventoryScreen *, StocktakingProductModel line)>;
    static LineFlow &amendFlow();
    using ScreenFlow = std::function<QCoro::Task<void>(TransitionInventoryScreen *)>;
    static ScreenFlow &uncountedFlow();

    QCoro::Task<void> _handleExport(QString format);
    QPair<QStringList, QList<QStringList>> _exportTable() const;
    using Exporter = std::function<QCoro::Task<ExportResult>(QString kind, QString fileBase, QStringList columns,
                                                             QList<QStringList> rows, QString title)>;
    static Exporter &exporter(); // unset: the report export service
    QCoro::Task<void> _showEmployeeStatusSheet();

    StocktakingDetailsController *detailsController() const { return _detailsController; }
    const std::optional<StocktakingModel> &stocktaking() const { return _stocktaking; }
    std::optional<QString> selectedStorageId() const { return _selectedStorageId; }
    const QString &employeeFilter() const { return _employeeFilter; }
    const QSet<QString> &scanProductIds() const { return _scanProductIds; }
    bool multiStorageEnabled() const { return _multiStorageEnabled; }
    void setStoragesForTests(bool multiStorage, QList<OrganizationStorageModel> storages);
    InventoryLinesModel *linesModel() const { return model_; }
    QListView *linesView() const { return view_; }
    MyTextField *searchField() const { return search_; }
    bool isManager() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void scheduleRender();
    void render();
    void renderHeader();
    void renderTabs();
    void renderSearchBar();
    void renderList();
    void renderBottomBar();
    void selectDefaultStorage();
    std::optional<QString> targetStorage() const;
    QString storageOf(const StocktakingProductModel &line) const;
    std::optional<QString> storageName(const std::optional<QString> &id) const;
    void onCardButton(int row, int button);
    void onCardClicked(int row);

    InventoryViewType viewType_;
    std::optional<QString> stocktakingId_;
    Services services_;
    QPointer<StocktakingDetailsController> _detailsController;
    std::unique_ptr<StocktakingDetailsController> ownedController_; // without a registry
    bool registeredController_ = false;
    std::optional<StocktakingModel> _stocktaking;
    QStringList _selectedColumns;
    QString _employeeFilter;
    bool _multiStorageEnabled = false;
    QList<OrganizationStorageModel> _storages;
    std::optional<QString> _selectedStorageId;
    QSet<QString> _scanProductIds;
    std::optional<QString> _scanCode;
    std::optional<QString> _scanProductName;
    QString _lastSearchText;
    QSet<QString> _amendingLineIds;
    int scanGeneration_ = 0;
    CoalescedCall renderLater_{this, [this] { render(); }};

    QLabel *title_ = nullptr;
    QHBoxLayout *headerRow_ = nullptr;
    QWidget *headerActions_ = nullptr;
    QWidget *tabs_ = nullptr;
    QWidget *banner_ = nullptr;
    MyTextField *search_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QPushButton *uncountedButton_ = nullptr;
    QWidget *scanChip_ = nullptr;
    QLabel *scanChipTitle_ = nullptr;
    QLabel *scanChipSubtitle_ = nullptr;
    QStackedWidget *listArea_ = nullptr;
    QLabel *emptyTitle_ = nullptr;
    QLabel *emptyBody_ = nullptr;
    QLabel *emptyIcon_ = nullptr;
    QListView *view_ = nullptr;
    InventoryLinesModel *model_ = nullptr;
    InventoryCardDelegate *delegate_ = nullptr;
    QWidget *bottomBar_ = nullptr;
    QLabel *bottomTitle_ = nullptr;
    QLabel *bottomAmount_ = nullptr;
    QLabel *bottomTotal_ = nullptr;
    BarcodeWedgeScope *wedge_ = nullptr;
};
