#pragma once

#include "models/organization_storages/organization_storage_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

// Where the stock of one pharmacy product lies: one line per storage of the selected pharmacy with
// its quantity on hand and the earliest expiry received into it, the total, and a warning when a
// storage holds a negative quantity. Read-only; every opening queries afresh.
class ProductStockBreakdownSheet : public QWidget {
    Q_OBJECT
public:
    // inSheet: the content sits in the draggable bottom sheet (drag handle, rounded top corners).
    ProductStockBreakdownSheet(QString organizationProductId, QString productName, bool inSheet, QWidget *parent = nullptr);

    // Opens the sheet over context's window: a dialog of at most 560 × 640 on desktop windows, a
    // draggable bottom sheet elsewhere. Returns at once.
    static void show(QWidget *context, QString organizationProductId, QString productName);

    // The organization of the current role, or none.
    static std::optional<QString> _resolveOrgId();
    // Whole days from now to the expiry, truncated toward zero (negative when past).
    static qint64 daysLeft(const QDateTime &expiry);
    static bool expiryIsNear(const QDateTime &expiry) { return daysLeft(expiry) <= 90; }
    // The non-empty ones of type and code, in that order, joined by " • ".
    static QString captionOf(const StorageStockRow &row);
    static QColor quantityColor(double quantity);

private:
    QCoro::Task<void> load(QString organizationId);
    void showWidget(QWidget *content);
    void showResults(const QList<StorageStockRow> &rows);
    QWidget *centeredText(const QString &text);

    QString organizationProductId_;
    QWidget *results_ = nullptr;
    QVBoxLayout *resultsLayout_ = nullptr;
};
