/*
 * Follows the database's opening and its sync status to load the hub figures once per opening, at
 * the first connected status. followFigures adds reloads whenever a watch on the figures reports,
 * for as long as its holder lives. Both paths end in loadReports, where the generation counter
 * lets the newest load win. The period labels and chart content at the end are independent of
 * these loads.
 */
#include "controllers/reports/reports_controller.h"

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QPointer>

#include <exception>
#include <memory>
#include <utility>

namespace {
const QColor kSales = QColor::fromRgba(0xFFFFAE4C);
const QColor kExpenses = QColor::fromRgba(0xFF3CC3DF);
const QColor kNetProfit = QColor::fromRgba(0xFFFF928A);

QString salesText()
{
    return tx(u"المبيعات", u"Sales", u"Satışlar");
}
} // namespace

ReportsController::ReportsController(QObject *parent) : QObject(parent)
{
}

ReportsController::~ReportsController()
{
    // A virtual call in a destructor runs this class's own version; closing twice is harmless,
    // since an empty connection has nothing to disconnect.
    onClose();
}

void ReportsController::onInit()
{
    // A repeated onInit must not subscribe twice, or each opening would be handled twice.
    if (_notifierSubscription)
        return;
    _notifierSubscription =
        connect(&PowerSyncManager::isInitializedNotifier(), &ObservableBase::changed, this, [this] { _onDatabaseOpenChanged(); });
    // A database opened earlier sends no further change, so its opening is handled here.
    if (PowerSyncManager::isInitializedNotifier().get())
        _onDatabaseOpenChanged();
}

void ReportsController::onClose()
{
    disconnect(_notifierSubscription);
    _notifierSubscription = {};
    _cancelSyncStatus();
}

void ReportsController::_onDatabaseOpenChanged()
{
    if (PowerSyncManager::isInitializedNotifier().get()) {
        _attachSyncStatus();
    } else {
        _cancelSyncStatus();
        // Lets the next database that opens load its own figures.
        _loadedOnce = false;
    }
}

void ReportsController::_attachSyncStatus()
{
    if (_syncStatusSubscription)
        return;
    syncdb::Database *db = PowerSyncManager::watchSyncStatus();
    // Without a database nothing is subscribed, and the next change of the notifier tries again.
    if (!db)
        return;
    _syncStatusSubscription = connect(db, &syncdb::Database::statusChanged, this,
                                      [this](const syncdb::SyncStatus &status) { _onConnected(status.connected); });
    // A database already connected when the listener comes counts as its first connected status.
    _onConnected(db->status().connected);
}

void ReportsController::_cancelSyncStatus()
{
    disconnect(_syncStatusSubscription);
    _syncStatusSubscription = {};
}

void ReportsController::_onConnected(bool connected)
{
    if (!connected || _loadedOnce)
        return;
    // Set before the load starts, so later connected statuses don't repeat it, even when it fails.
    _loadedOnce = true;
    startDetached(loadReports(), this);
}

QCoro::Task<void> ReportsController::loadReports()
{
    const int generation = ++generation_;
    QPointer<ReportsController> self(this);
    // Tests self first, because generation_ is read through the controller, which may be gone
    // after a co_await.
    const auto current = [&] { return self && generation == generation_; };
    isLoading.set(true);
    errorMessage.set(QString());
    QString error;
    try {
        // The six reads start together and run on the database's readers side by side; their values
        // are still taken, and the figures set, one after the other in this order.
        QCoro::Task<int> suppliersRead = ReportsService::getSuppliersCount();
        QCoro::Task<int> customersRead = ReportsService::getCustomersCount();
        QCoro::Task<int> employeesRead = ReportsService::getEmployeesCount();
        QCoro::Task<int> productsRead = ReportsService::getProductsCount();
        QCoro::Task<double> cashRead = ReportsService::getCashBox();
        QCoro::Task<double> expensesRead = ReportsService::getTotalExpenses();
        // Each figure is set as soon as its value is taken. If the products read throws, the
        // suppliers, customers and employees are already new while products, cash box and expenses
        // keep their earlier values.
        const int suppliers = co_await std::move(suppliersRead);
        if (!current())
            co_return;
        suppliersCount.set(suppliers);
        const int customers = co_await std::move(customersRead);
        if (!current())
            co_return;
        customersCount.set(customers);
        const int employees = co_await std::move(employeesRead);
        if (!current())
            co_return;
        employeesCount.set(employees);
        const int products = co_await std::move(productsRead);
        if (!current())
            co_return;
        productsCount.set(products);
        const double cash = co_await std::move(cashRead);
        if (!current())
            co_return;
        cashBox.set(cash);
        const double expenses = co_await std::move(expensesRead);
        if (!current())
            co_return;
        totalExpenses.set(expenses);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Also reached after a failure: an outdated load must neither show its error nor switch off
    // the flag of the newer one.
    if (!current())
        co_return;
    if (!error.isNull())
        errorMessage.set(error);
    isLoading.set(false);
    emit changed();
}

bool ReportsController::followFigures(QObject *holder)
{
    QPointer<ReportsController> self(this);
    syncdb::Watch *watch = nullptr;
    try {
        watch = ReportsService::watchFigures(holder);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Reports] the hub figures cannot be followed: " + QString::fromUtf8(e.what());
    }
    if (!watch) {
        // Followed from the moment the database opens (a first start, the data still to come).
        auto opened = std::make_shared<QMetaObject::Connection>();
        *opened = connect(&PowerSyncManager::isInitializedNotifier(), &ObservableBase::changed, holder, [self, holder, opened] {
            if (!self || !PowerSyncManager::isInitializedNotifier().get())
                return;
            // Dropped before the retry, which subscribes afresh if there is still no watch;
            // otherwise one listener would become two at the next opening.
            disconnect(*opened);
            self->followFigures(holder);
        });
        return false;
    }
    // The first answer comes after the watch has begun to follow its tables: a change between the
    // read and the following is never missed.
    // The figures are being read from now on: the first answer loads them (a failed watch loads them
    // once, and its failure shows as the load's).
    isLoading.set(true);
    // The connections belong to holder, which may outlive the controller, so each run checks self.
    const auto load = [self] {
        if (self)
            startDetached(self->loadReports(), self.data());
    };
    connect(watch, &syncdb::Watch::results, holder, load);
    connect(watch, &syncdb::Watch::error, holder, load);
    return true;
}

QStringList ReportsController::periodLabels()
{
    return {tx(u"يومي", u"Daily", u"Günlük"), tx(u"أسبوعي", u"Weekly", u"Haftalık"), tx(u"شهري", u"Monthly", u"Aylık"),
            tx(u"سنوي", u"Yearly", u"Yıllık")};
}

void ReportsController::changeIndex(int index)
{
    selectedIndex.set(index);
    const QStringList labels = options();
    // An index outside the labels is stored but leaves the period text alone: with four labels, 2
    // selects "Monthly" in English, while 4 keeps the previous text.
    if (index >= 0 && index < labels.size())
        selectedPeriod.set(labels.at(index));
    emit changed();
}

QList<LegendItemData> ReportsController::legendData() const
{
    return {{kSales, salesText()},
            {kExpenses, tx(u"المصاريف", u"Expenses", u"Giderler")},
            {kNetProfit, tx(u"صافي الربح", u"Net Profit", u"Net Kar")}};
}

QStringList ReportsController::bottomTitle() const
{
    return {salesText()};
}

QList<BarChartGroupData> ReportsController::singleGroupChartData() const
{
    // Fixed sample bars for one group, in the same order and colours as legendData: sales,
    // expenses, net profit.
    return {BarChartGroupData{0, {{5000, kSales, 16, 0}, {3000, kExpenses, 16, 0}, {4000, kNetProfit, 16, 0}}}};
}
