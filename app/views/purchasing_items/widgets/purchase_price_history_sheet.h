#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

// What the pharmacy paid for one product before: every earlier purchase line, cheapest first, the
// first (cheapest) one highlighted. Read-only; built once from the rows read when it opens.
class PurchasePriceHistorySheet : public QWidget {
    Q_OBJECT
public:
    PurchasePriceHistorySheet(QString productName, QList<QVariantMap> rows, bool inSheet, QWidget *parent = nullptr);

    // Reads the history of the product in the current pharmacy and shows it; completes once the
    // sheet is closed. Does nothing for an empty product id.
    static QCoro::Task<void> show(QWidget *context, QString productId, QString productName);

    // "invoice_date", else "created_at", as a local year-month-day; "—" when both are empty, the
    // text as stored when it does not read as a date.
    static QString _formatDate(const QVariantMap &row);
};

// One earlier purchase line of the history.
class _PriceHistoryTile : public QWidget {
    Q_OBJECT
public:
    _PriceHistoryTile(const QVariantMap &row, bool isFirst, QWidget *parent = nullptr);
};
