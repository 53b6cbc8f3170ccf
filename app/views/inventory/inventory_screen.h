#pragma once

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class StocktakingController;
class StoragesService;

// The selected pharmacy's stocktakings, newest first: the shared list controller, its search, the
// storage names of the cards and the column names of the list. The body is a plain list of the
// stocktakings (title, type, status, date, storage).
class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    InventoryScreen(StocktakingController *controller, StoragesService *storages, QWidget *parent = nullptr);

    void _onSearchChanged();
    QCoro::Task<void> _loadStorageNames();
    int storageNamesWaitMs = 2000;

    const QMap<QString, QString> &storageNames() const { return _storageNames; }
    const QStringList &allColumns() const { return allColumns_; }
    const QStringList &selectedColumns() const { return selectedColumns_; }
    // The eight column names of the list in the active language.
    static QStringList columnNames();
    // "Approved", "Rejected" or "Pending" in the active language.
    static QString statusLabel(const QString &status);

private:
    void render();
    void retranslate();

    QPointer<StocktakingController> controller_;
    StoragesService *storages_ = nullptr;
    QMap<QString, QString> _storageNames;
    QStringList allColumns_;
    QStringList selectedColumns_;
    QLabel *title_ = nullptr;
    QLineEdit *search_ = nullptr;
    QListWidget *list_ = nullptr;
    QLabel *empty_ = nullptr;
};

// Registers "/inventory_screen" with the route table.
void registerInventoryRoutes();
