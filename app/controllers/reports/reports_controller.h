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
// once at the first connected sync status of each open database, and followed while the hub is shown;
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
    // While `holder` lives, the figures are read at once and again whenever a table behind one of them
    // changes (a local write, a checkpoint of a download applied): the hub never shows figures older
    // than the data. False when nothing can be followed yet (no database open, no pharmacy): the
    // caller loads once, and following begins when the database opens.
    bool followFigures(QObject *holder);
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
};
