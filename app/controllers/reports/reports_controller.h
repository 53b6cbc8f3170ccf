#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/observable.h"
#include "models/reports/report_chart_data.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

// The report hub's figures of the selected pharmacy (parties, products, cash box, expenses), loaded
// once at the first connected sync status of each open database and again whenever the hub opens;
// and the period choice and fixed chart content of the placeholder report screens.
class ReportsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit ReportsController(QObject *parent = nullptr);
    ~ReportsController() override;

    Observable<bool> isLoading{false};
    Observable<QString> errorMessage;
    Observable<int> selectedIndex{0};
    Observable<QString> selectedPeriod;
    Observable<int> suppliersCount{0};
    Observable<int> customersCount{0};
    Observable<int> employeesCount{0};
    Observable<int> productsCount{0};
    Observable<double> cashBox{0.0};
    Observable<double> totalExpenses{0.0};

    void onInit() override;
    void onClose() override;

    // Never fails: a failure's text goes to errorMessage. A load started later wins.
    QCoro::Task<void> loadReports();
    // The cash box read again alone (the cashbox screen's reader); a read started later wins, over
    // loadReports too. A failure leaves the figure as it was.
    QCoro::Task<void> reloadCashBox();
    // While `holder` lives, every change of the tables the cash box sums reads it again, as the
    // cashbox screen follows them: the hub's card is never older than that screen.
    void followCashBox(QObject *holder);
    // The four period labels in the active language.
    QStringList options() const { return periodLabels(); }
    static QStringList periodLabels();
    QStringList reposts() const { return options(); }
    void changeIndex(int index);

    QList<LegendItemData> legendData() const;
    QStringList bottomTitle() const;
    QList<BarChartGroupData> singleGroupChartData() const;

    bool loadedOnce() const { return _loadedOnce; }

signals:
    void changed();

private:
    void _onDatabaseOpenChanged();
    void _attachSyncStatus();
    void _cancelSyncStatus();
    void _onConnected(bool connected);

    QMetaObject::Connection _notifierSubscription;
    QMetaObject::Connection _syncStatusSubscription;
    bool _loadedOnce = false;
    int generation_ = 0;
    int cashGeneration_ = 0;
};
