#pragma once

#include "core/widgets/app_confirm_dialog.h"
#include "models/chain_transfer/chain_transfer_records.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

class ChainTransferService;
class ChainTransfersWatch;
class QStackedWidget;
class QVBoxLayout;

namespace chain_transfer_inbox {
// The text shown for a failed chain transfer action, by the kind of the failure.
QString _failureText(std::exception_ptr failure);
// Opens the details sheet of a transfer and returns at once.
void _showTransferDetails(QWidget *context, const ChainTransferRow &row, const QString &organizationId);
// The label and colour of a status word.
QString statusLabel(const QString &status);
QColor statusColor(const QString &status);
} // namespace chain_transfer_inbox

// A fully rounded label in the colour of a transfer status.
class _StatusPill : public QLabel {
    Q_OBJECT
public:
    explicit _StatusPill(const QString &status, QWidget *parent = nullptr);
    QString status;
};

// A 44-pixel rounded button: filled in the primary colour, or outlined (red in the danger style).
class _ActionBtn : public QPushButton {
    Q_OBJECT
public:
    _ActionBtn(const QString &label, bool filled, bool danger, std::function<void()> action, QWidget *parent = nullptr);
    bool filled;
    bool danger;
};

// The list of one tab: the live inbox of the pharmacy, pending rows or finished ones.
class _TransferList : public QWidget {
    Q_OBJECT
public:
    _TransferList(QString organizationId, bool isLog, QWidget *parent = nullptr);
    void showRows(const QList<ChainTransferRow> &rows);
    int cardCount() const;

private:
    QString organizationId_;
    bool isLog_;
    QVBoxLayout *cards_;
    QPointer<ChainTransfersWatch> watch_;
};

// A bordered card: header (icon, title — branch, product line, chevron), notes, and a footer.
class _TransferCardShell : public QFrame {
    Q_OBJECT
public:
    _TransferCardShell(const ChainTransferRow &row, const QString &icon, const QString &title, QWidget *footer,
                       const QString &organizationId, QWidget *parent = nullptr);
    ChainTransferRow row;
};

class _ActiveCard : public QWidget {
    Q_OBJECT
public:
    _ActiveCard(ChainTransferRow row, QString organizationId, QWidget *parent = nullptr);
    QCoro::Task<void> _reject();
    QCoro::Task<void> _decline();
    QCoro::Task<void> _cancel();

private:
    QCoro::Task<void> refuse(QString title, std::optional<QString> message);
    // Asks first; confirmed and still shown, runs the action and shows its outcome.
    QCoro::Task<void> confirmThen(ConfirmKind kind, QString title, ConfirmDialogArgs args,
                                  std::function<QCoro::Task<void>(ChainTransferService &)> action, QString successText);
    ChainTransferRow row_;
    QString organizationId_;
};

class _LogCard : public QWidget {
    Q_OBJECT
public:
    _LogCard(ChainTransferRow row, QString organizationId, QWidget *parent = nullptr);
    bool _inbound() const { return row_.to_org == organizationId_; }
    // Opens the send or request screen with this transfer's lines for the same branch.
    QCoro::Task<void> _reorder();

private:
    ChainTransferRow row_;
    QString organizationId_;
};

// The pharmacy's inbox of transfers between the branches of its chain: "Active" and "Log".
class ChainTransferHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChainTransferHubScreen(QWidget *parent = nullptr);
    QString organizationId() const { return organizationId_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> reconcile();
    QString organizationId_;
    bool reconciled_ = false;
};

void registerChainTransferRoutes();
