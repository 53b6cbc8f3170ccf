#pragma once

#include "models/chain_transfer/chain_transfer_records.h"

#include <QHash>
#include <QLabel>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLineEdit;
class QVBoxLayout;
class QPushButton;

// The frame of the three sheets: title, then a loading indicator or the contents.
class _SheetShell : public QWidget {
    Q_OBJECT
public:
    _SheetShell(const QString &title, bool inSheet, QWidget *parent = nullptr);
    void setLoading(bool loading);
    QVBoxLayout *contents() const { return contents_; }
    void clearContents();

private:
    QWidget *loading_;
    QWidget *body_;
    QVBoxLayout *contents_;
};

// Two equal buttons: Cancel (closes the sheet) and the confirm action; while busy both ignore taps.
class _ConfirmRow : public QWidget {
    Q_OBJECT
public:
    _ConfirmRow(const QString &label, std::function<void()> confirm, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return busy_; }

private:
    QPushButton *cancel_;
    QPushButton *confirm_;
    QWidget *spinner_;
    QString label_;
    bool busy_ = false;
};

// Read-only details of one transfer: its branch, date, notes, lines, totals and returns.
class _TransferDetailsSheet : public QWidget {
    Q_OBJECT
public:
    _TransferDetailsSheet(ChainTransferRow row, QString organizationId, bool inSheet, QWidget *parent = nullptr);
    bool loading() const { return loading_; }
    QCoro::Task<void> load();

private:
    void render();
    ChainTransferRow row_;
    QString organizationId_;
    QList<ChainTransferItemRow> lines_;
    bool loading_ = true;
    _SheetShell *shell_;
};

// The receipt of an incoming transfer: how much of each line arrived.
class _AcceptSheet : public QWidget {
    Q_OBJECT
public:
    _AcceptSheet(QString transferId, bool inSheet, QWidget *parent = nullptr);
    bool loading() const { return loading_; }
    bool submitting() const { return submitting_; }
    QCoro::Task<void> load();
    double _receivedFor(const ChainTransferItemRow &line) const;
    double _totalReturning() const;
    QCoro::Task<void> _confirm();

private:
    void build();
    void recompute();
    QString transferId_;
    QList<ChainTransferItemRow> lines_;
    bool loading_ = true;
    bool submitting_ = false;
    QHash<QString, QLineEdit *> boxes_, strips_, pills_;
    QHash<QString, QLabel *> rowNotes_;
    QLabel *totalNote_ = nullptr;
    QWidget *totalBox_ = nullptr;
    _ConfirmRow *confirmRow_ = nullptr;
    _SheetShell *shell_;
};

// The review of a request addressed to the pharmacy before approving and sending it.
class _ApproveSheet : public QWidget {
    Q_OBJECT
public:
    _ApproveSheet(QString transferId, bool inSheet, QWidget *parent = nullptr);
    bool loading() const { return loading_; }
    QCoro::Task<void> load();
    QCoro::Task<void> _confirm();

private:
    QString transferId_;
    QList<ChainTransferItemRow> lines_;
    bool loading_ = true;
    bool submitting_ = false;
    _ConfirmRow *confirmRow_ = nullptr;
    _SheetShell *shell_;
};
