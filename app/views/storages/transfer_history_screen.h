#pragma once

#include "models/organization_storages/storage_transfer_records.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class StorageTransfersWatch;
class QStackedWidget;
class QVBoxLayout;
class QLabel;

// What a card of the history remembers of its transfer while it is listed.
struct _TransferCardState {
    bool expanded = false;
    bool loading = false;
    std::optional<QList<TransferItemRow>> lines;
};

// One transfer: storages, product or line count, quantity, date, notes and the reversal pill.
class _TransferCard : public QFrame {
    Q_OBJECT
public:
    _TransferCard(StorageTransferRow row, _TransferCardState state, std::function<void()> onToggle,
                  QWidget *parent = nullptr);
    bool _isMultiItem() const { return row_.itemCount > 1; }
    const StorageTransferRow &row() const { return row_; }
    // The date and time as the card shows them.
    static QString _dateText(const QDateTime &when);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    StorageTransferRow row_;
    std::function<void()> onToggle_;
};

// The pharmacy's transfers between storages, newest first, following the local database.
class TransferHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit TransferHistoryScreen(QWidget *parent = nullptr);
    ~TransferHistoryScreen() override;
    bool loading() const { return loading_; }
    const QList<StorageTransferRow> &rows() const { return rows_; }
    const QHash<QString, _TransferCardState> &cardStates() const { return states_; }
    void _toggleExpand(const QString &transferId);

private:
    void render();
    QCoro::Task<void> loadLines(QString transferId);
    std::optional<QString> organizationId_;
    QPointer<StorageTransfersWatch> watch_;
    QList<StorageTransferRow> rows_;
    QHash<QString, _TransferCardState> states_;
    bool loading_ = true;
    std::optional<QString> error_;
    QStackedWidget *body_ = nullptr;
    QLabel *errorText_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
};
