#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class LocalDateTimes;
class QVBoxLayout;

// One logged over or short of a cash-box count.
struct _PnlRow {
    QDateTime occurredAt;
    QString bankTitle;
    bool isBank = false;
    bool isOver = false;
    double amount = 0;
    QString sourceId;
    QString actorName;
    std::optional<QString> note;
};

// The sums of one wallet.
struct _WalletTotals {
    QString key; // "cash", the bank id, or "_unknown_bank_"
    QString label;
    bool isBank = false;
    double overTotal = 0;
    double shortTotal = 0;
};

// The over and short log: every count difference posted into the money ledger for a period and wallet,
// the totals, the totals per wallet, and the way to a new count.
class ProfitLossScreen : public QWidget {
    Q_OBJECT
public:
    enum class _DatePreset { all, today, thisMonth, thisYear, custom };
    explicit ProfitLossScreen(QWidget *parent = nullptr);

    // The log query: the fixed filter with the reversal sub-select, then the optional conditions.
    static QString logSql(const QString &conditions);

    QCoro::Task<void> _load();
    void _applyPreset(_DatePreset preset);
    QCoro::Task<void> _pickCustomRange();
    void _setWalletFilter(std::optional<QString> key);
    QCoro::Task<void> _openVarianceFlow();
    static double _asDouble(const QVariant &value);
    static QDateTime _asDate(const QVariant &value);
    // The same with each day's offset from UTC kept in `times` (a load reads many dates).
    static QDateTime _asDate(const QVariant &value, LocalDateTimes &times);

    const QList<_PnlRow> &rows() const { return rows_; }
    const QList<_WalletTotals> &wallets() const { return wallets_; }
    // The wallets the filter bar offers: those of the last load without a wallet filter.
    const QList<_WalletTotals> &offeredWallets() const { return offered_; }
    double totalIn() const { return totalIn_; }
    double totalOut() const { return totalOut_; }
    _DatePreset preset() const { return preset_; }
    std::optional<QDate> from() const { return from_; }
    std::optional<QDate> to() const { return to_; }
    bool loading() const { return loading_; }
    std::optional<QString> error() const { return error_; }

protected:
    // A language switch makes the page again; the chosen period and wallet stay.
    void changeEvent(QEvent *event) override;

private:
    void render();

    std::optional<QString> orgId_;
    bool loading_ = true;
    std::optional<QString> error_;
    QList<_PnlRow> rows_;
    _DatePreset preset_ = _DatePreset::all;
    std::optional<QDate> from_;
    std::optional<QDate> to_;
    std::optional<QString> walletFilter_;
    QList<_WalletTotals> wallets_;
    QList<_WalletTotals> offered_;
    double totalIn_ = 0;
    double totalOut_ = 0;
    quint64 generation_ = 0;
    QVBoxLayout *outer_ = nullptr;
    QPointer<QVBoxLayout> bodyColumn_; // the body's place inside the page frame
    bool pageHasFab_ = false;
};
