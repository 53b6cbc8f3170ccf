#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/observable.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The finance area's registered controller: observable values with their starting values, read by no
// screen yet. Created on first lookup, dropped with the pharmacy's other data controllers.
class FinancialController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit FinancialController(QObject *parent = nullptr) : QObject(parent) {}

    Observable<bool> isLoading{false};
    Observable<QString> errorMessage;
    Observable<QString> selectedPeriod;
    Observable<QStringList> periods;
    Observable<QStringList> series;
    Observable<QString> chartType{QStringLiteral("bar")};
    Observable<QString> grouping{QStringLiteral("monthly")};
    Observable<int> selectedIndex{0};
    Observable<QString> selectedSeries;
};
