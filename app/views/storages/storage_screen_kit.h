#pragma once

#include "bindings/registry.h"

#include <QColor>
#include <QLabel>
#include <QString>

#include <optional>

class QLayout;

// Small pieces the storages screens share.
namespace storage_kit {
QColor primary();
QString rgba(const QColor &color, double alpha);
// A short text on a tinted, rounded background (chips, pills, badges).
QLabel *tinted(const QString &text, const QColor &foreground, const QString &background, const QString &objectName,
               QWidget *parent = nullptr);
// A line quantity: integer text when whole, else exactly two decimals.
QString lineQty(double quantity);
// The pharmacy of the current role, or none.
std::optional<QString> currentOrganization();
// Removes and deletes (later) every item of a layout.
void clearLayout(QLayout *layout);
// The registered instance of a service or controller, or none outside the running app.
template <typename T>
T *registered()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<T>())
        return nullptr;
    return &Registry::instance().get<T>();
}
} // namespace storage_kit
