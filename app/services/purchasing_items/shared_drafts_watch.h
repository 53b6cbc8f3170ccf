#pragma once

#include "models/purchasing_items/purchase_draft.h"

#include <syncdb/database.h>

#include <QList>
#include <QObject>
#include <QPointer>

// The live list of the drafts employees sent to the manager that wait in one pharmacy, newest
// first. Lives as long as its listener keeps it.
class SharedDraftsWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<syncdb::Watch> source;
signals:
    void results(const QList<SharedPurchaseDraft> &drafts);
    void error(const QString &message);
};
