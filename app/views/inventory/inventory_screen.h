#pragma once

#include "core/utils/coalesced_call.h"
#include "services/report_export_service.h"
#include "views/inventory/inventory_view_type.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AuthController;
class InventoryCard;
class MyTextField;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class StocktakingController;
class StoragesService;
struct DropdownItem;

// The selected pharmacy's stocktakings, newest first, as cards: the search, the employee filter, the
// column chooser and the export on desktop, the add and edit forms, the employees dialog and the
// readiness sheet.
class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    InventoryScreen(StocktakingController *controller, StoragesService *storages, AuthController *auth = nullptr,
                    QWidget *parent = nullptr);
    ~InventoryScreen() override;

    void _onSearchChanged();
    QCoro::Task<void> _loadStorageNames();
    int storageNamesWaitMs = 2000;

    void _onGoToStocktaking(int index);
    QCoro::Task<void> _showAddStocktakingDialog(std::optional<int> index = std::nullopt);
    QCoro::Task<void> _showPendingStocktakingCaution();
    QCoro::Task<void> _showEditEmployeesDialog(StocktakingModel stocktaking);
    QCoro::Task<void> _showReadyStatusSheet(StocktakingModel stocktaking);
    void _onSelectEmployee(const QString &label);
    QList<DropdownItem> _employeeDropdownItems() const;
    QCoro::Task<void> _handleExport(QString kind);
    // The export's title column and rows over every filtered stocktaking, before the selection.
    QPair<QStringList, QList<QStringList>> _exportTable() const;

    // Approval through the server, withdrawal after the server's preview, and deletion, of the
    // card at an index of the shown list.
    QCoro::Task<void> _onApprove(int index);
    std::optional<QString> _approveStorageNames(const StocktakingModel &stocktaking) const;
    QCoro::Task<void> _onUnapprove(int index);
    QCoro::Task<void> _onDeleteStocktaking(int index);

    // The flows of the card buttons; by default the three above. Tests may replace them.
    using CardFlow = std::function<QCoro::Task<void>(InventoryScreen *, int index)>;
    static CardFlow &approveFlow();
    static CardFlow &unapproveFlow();
    static CardFlow &deleteFlow();
    // The export's deliverer (kind, file base, columns, rows, title); unset: the report export service.
    using Exporter = std::function<QCoro::Task<ExportResult>(QString kind, QString fileBase, QStringList columns,
                                                             QList<QStringList> rows, QString title)>;
    static Exporter &exporter();

    const QMap<QString, QString> &storageNames() const { return _storageNames; }
    const QStringList &allColumns() const { return allColumns_; }
    const QStringList &selectedColumns() const { return selectedColumns_; }
    void setSelectedColumns(const QStringList &columns);
    const QString &selectedEmployeeLabel() const { return selectedEmployeeLabel_; }
    QList<InventoryCard *> cards() const { return cards_; }
    bool showsLoading() const;
    bool showsEmptyState() const;
    QSet<QString> approvalsInFlight;
    QSet<QString> withdrawalsInFlight;

    // The eight column names of the list in the active language.
    static QStringList columnNames();
    // The title column of the export.
    static QString titleText();

private:
    void scheduleRender();
    void render();
    void renderHeader(bool manager);
    void renderList(bool manager);
    QWidget *addButton();
    QWidget *_buildEmptyState(bool manager);
    bool desktop() const;

    QPointer<StocktakingController> controller_;
    StoragesService *storages_ = nullptr;
    QPointer<AuthController> auth_;
    QMap<QString, QString> _storageNames;
    QStringList allColumns_;
    QStringList selectedColumns_;
    QString selectedEmployeeLabel_;
    QLabel *title_ = nullptr;
    QWidget *titleAdd_ = nullptr;
    QWidget *headerHost_ = nullptr;
    QWidget *header_ = nullptr;
    MyTextField *search_ = nullptr;
    QStackedLayout *stack_ = nullptr;
    QWidget *loadingPage_ = nullptr;
    QWidget *emptyPage_ = nullptr;
    QWidget *listPage_ = nullptr;
    QWidget *empty_ = nullptr;
    QVBoxLayout *cardsLayout_ = nullptr;
    QList<InventoryCard *> cards_;
    CoalescedCall renderLater_{this, [this] { render(); }};
};

// Registers "/inventory_screen" with the route table.
void registerInventoryRoutes();
