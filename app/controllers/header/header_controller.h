#pragma once

#include "bindings/lifecycle.h"

#include <QMap>
#include <QObject>
#include <QStringList>

// The hidden columns of each table, set by the tables' column pickers. Lives for the process.
class HeaderController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    HeaderController() = default;
    void onInit() override {}

    void setHiddenFields(const QString &tableKey, const QStringList &columns)
    {
        hiddenFields_.insert(tableKey, columns);
        emit changed();
    }
    QStringList hiddenFields(const QString &tableKey) const { return hiddenFields_.value(tableKey); }
    const QMap<QString, QStringList> &allHiddenFields() const { return hiddenFields_; }

signals:
    void changed();

private:
    QMap<QString, QStringList> hiddenFields_;
};
