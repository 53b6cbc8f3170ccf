#pragma once

#include "bindings/registry.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QStringList>
#include <QVariantMap>
#include <QLabel>
#include <QString>

#include <functional>
#include <optional>

class QLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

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
// The pharmacy's row of the best-ranked product that owns a scanned code ("op_id", "product_id",
// "name"), or none when the pharmacy carries none of them.
QCoro::Task<std::optional<QVariantMap>> carriedRowForCode(QString organizationId, QStringList rankedIds);
// The message after a scan was rescued by a search: info for exactly one hit, else the re-scan warning.
void announceScanRescue(bool exactlyOne, QWidget *context);
// A red-bordered warning banner.
QLabel *errorBanner(const QString &objectName, const QString &text = QString());
// A bordered card; its column is handed back for the controls.
QWidget *sectionCard(QVBoxLayout **column);
// A quantity field that lets only 0 to 9 and "." through.
QLineEdit *numberField(const QString &objectName, const QString &hint);
// The square scanner button: opens the camera scanner and hands a non-blank code to onCode.
QToolButton *scanButton(const QString &objectName, QWidget *host, std::function<void(QString)> onCode);
} // namespace storage_kit
