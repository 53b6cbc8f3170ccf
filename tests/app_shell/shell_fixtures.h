/*
 * Supplies settings access backed by a map in memory, with each write also logged as "key=value".
 */
#pragma once

#include "bindings/settings_access.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

#include <memory>

// Settings backed by a map; counts writes so tests can tell "stored again" from "nothing written".
struct MapSettings {
    std::shared_ptr<QMap<QString, QVariant>> values = std::make_shared<QMap<QString, QVariant>>();
    std::shared_ptr<QStringList> writes = std::make_shared<QStringList>();

    SettingsAccess access() const
    {
        SettingsAccess a;
        // The closures hold their own shared pointers, so the access object keeps working after
        // the MapSettings it came from is gone.
        auto v = values;
        auto w = writes;
        a.read = [v](const QString &key) -> std::optional<QVariant> {
            // An absent key gives an empty optional, which callers can tell from a stored but
            // invalid value.
            if (!v->contains(key))
                return std::nullopt;
            return v->value(key);
        };
        a.write = [v, w](QString key, QVariant value) -> QCoro::Task<void> {
            w->append(key + QLatin1Char('=') + value.toString());
            v->insert(key, value);
            co_return;
        };
        return a;
    }
};
