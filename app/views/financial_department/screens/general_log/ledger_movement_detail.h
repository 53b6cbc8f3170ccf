#pragma once

#include "models/money/ledger_entry_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// What the movement detail shows of one money-ledger row.
struct _MovementData {
    LedgerEntryModel entry;
    std::optional<QString> bankTitle;
    std::optional<QString> accountLabel;
    std::optional<QString> userName;

    bool isIn() const { return entry.direction == QLatin1String("in"); }
    QString walletLabel() const;
};

struct _SourceRow {
    QString label;
    QString value;
};

struct _SourceAction {
    QString label;
    QString icon;
    std::function<QCoro::Task<void>(QWidget *context)> onTap;
};

// The document behind a movement, as shown.
struct _SourceInfo {
    QString title;
    QList<_SourceRow> rows;
    QList<_SourceAction> actions;
};

// Reads the row of the selected pharmacy; nothing for a missing, deleted or unreadable one.
QCoro::Task<std::optional<_MovementData>> _loadMovement(QString id);
// The source document of the row; nothing when the row has none or it cannot be read.
QCoro::Task<std::optional<_SourceInfo>> _resolveSource(LedgerEntryModel entry);

// Shows one money movement with its source document: a dialog on desktop windows, a draggable
// bottom sheet otherwise. Completes when it is closed; shows nothing for a row that cannot be read.
QCoro::Task<void> showLedgerMovementDetail(QWidget *context, QString id);

class _LedgerMovementSheet : public QWidget {
    Q_OBJECT
public:
    _LedgerMovementSheet(_MovementData data, std::optional<_SourceInfo> source, bool inSheet, QWidget *parent = nullptr);

private:
    void _content(class QVBoxLayout *column);
    QWidget *_sourceSection();
    _MovementData data_;
    std::optional<_SourceInfo> source_;
};
