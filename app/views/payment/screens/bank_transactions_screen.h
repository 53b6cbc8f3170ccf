#pragma once

#include "models/money/ledger_entry_model.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <optional>
#include <utility>

class InfinitePaginatedListView;
class QLabel;
class QVBoxLayout;

// One money movement of a bank: a bar in the direction's colour, the kind and when it happened, and
// the signed amount; a tap opens the movement.
class _TransactionTile : public QWidget {
    Q_OBJECT
public:
    _TransactionTile(LedgerEntryModel entry, bool todayOnly, QWidget *parent = nullptr);

    static QColor directionColor(const QString &direction);
    // "+" for money in, "−" otherwise, nothing for amounts below the tolerance.
    static QString signFor(const QString &direction, double amount);
    static QString _whenLabel(const QDateTime &occurredAt, bool todayOnly);
    // The grey line under the badge: the description (when any), " · " and the when-label.
    static QString secondLine(const LedgerEntryModel &entry, bool todayOnly);

private:
    LedgerEntryModel entry_;
};

// The strip that says only the newest rows are listed while the totals cover them all.
class _TruncatedNotice : public QWidget {
    Q_OBJECT
public:
    explicit _TruncatedNotice(int limit = 1000, QWidget *parent = nullptr);
    static QString text();
};

// One figure of the summary: its label above the sign and the amount.
class _Stat : public QWidget {
    Q_OBJECT
public:
    _Stat(QString label, double value, QColor color, QString sign, QWidget *parent = nullptr);
};

// Money in, money out and the net, side by side.
class _SummaryBar : public QWidget {
    Q_OBJECT
public:
    _SummaryBar(double net, double totalIn, double totalOut, QWidget *parent = nullptr);

    struct NetStat {
        double value;  // the absolute net
        QColor color;
        QString sign;
    };
    static NetStat netStat(double net);
};

// The money-ledger rows of one bank wallet (or of the bank money without a bank), newest first,
// under the sums of money in and out.
class BankTransactionsScreen : public QWidget {
    Q_OBJECT
public:
    BankTransactionsScreen(std::optional<QString> bankId, std::optional<QString> organizationBankId, QString title,
                           bool todayOnly, QWidget *parent = nullptr);

    // At most this many rows are listed; one more is asked for to tell whether more exist.
    static constexpr int kRowLimit = 1000;

    bool loading() const { return loading_; }
    const QList<LedgerEntryModel> &entries() const { return entries_; }
    bool truncated() const { return truncated_; }
    double totalIn() const { return totalIn_; }
    double totalOut() const { return totalOut_; }
    InfinitePaginatedListView *list() const { return list_; }

    QCoro::Task<void> _load();

private:
    QWidget *_emptyState();
    void render();

    std::optional<QString> bankId_;
    std::optional<QString> organizationBankId_;
    QString title_;
    bool todayOnly_;

    bool loading_ = true;
    std::optional<QString> error_;
    QList<LedgerEntryModel> entries_;
    double totalIn_ = 0;
    double totalOut_ = 0;
    bool truncated_ = false;
    int generation_ = 0;

    QVBoxLayout *body_ = nullptr;
    QWidget *content_ = nullptr;
    InfinitePaginatedListView *list_ = nullptr;
};
