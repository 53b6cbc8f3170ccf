#pragma once

#include "services/reports/item_movement_service.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

// The item movement report of one product: its stock movements in the pharmacy, newest first, each
// with its time, direction, quantity, unit cost and storage. Read-only; every opening queries afresh.
class ItemMovementSheet : public QWidget {
    Q_OBJECT
public:
    ItemMovementSheet(QString organizationId, QString productId, QString productName, bool inSheet, QWidget *parent = nullptr);

    // Opens it over the context's window: a dialog on desktop, a bottom sheet that may take the full
    // height otherwise. Returns at once.
    static void show(QWidget *context, QString organizationId, QString productId, QString productName);

    // What the sheet reads; tests replace it.
    using Loader = std::function<QCoro::Task<QList<ItemMovement>>(QString organizationId, QString productId)>;
    static Loader &loader();

    // "+5" for an intake, "-5" for a departure.
    static QString signedQuantity(const ItemMovement &movement);
    static QString kindText(const ItemMovement &movement);

private:
    QCoro::Task<void> load();
    void showRows(const QList<ItemMovement> &rows);
    void showMessage(const QString &text);
    void clearList();

    QString organizationId_;
    QString productId_;
    QVBoxLayout *list_ = nullptr;
};
