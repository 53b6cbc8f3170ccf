#pragma once

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// One movement of money to record: the values of a new ledger row.
struct LedgerInsert {
    std::optional<QString> bankId;
    std::optional<QString> description;
    QString direction;      // "in" or "out"
    QString kind;
    QDateTime occurredAt;
    double amount = 0;
    QString organizationId;
    QString actingId;       // an employees.id or a users.id
    QString walletKind;     // "cash" or "bank"
    std::optional<QString> organizationBankId;
    std::optional<QString> sourceType;
    std::optional<QString> sourceId;

    // The movement that a record of another table makes (sourceType names the table's records,
    // sourceId the record), in the wallet of walletKind.
    static LedgerInsert forSource(const QString &sourceType, const QString &sourceId, const QString &organizationId,
                                  const QString &actingId, double amount, const QDateTime &at, const QString &description,
                                  const QString &kind, const QString &direction, const QString &walletKind,
                                  const std::optional<QString> &bankId, const std::optional<QString> &organizationBankId);
};

// The money ledger: the only writer of ledger_entries, and its signed sums. No state.
class LedgerService {
public:
    // Writes the row (in the caller's transaction when tx is given) and returns its id.
    QCoro::Task<QString> insert(LedgerInsert entry, syncdb::WriteContext *tx = nullptr);

    struct SumFilter {
        std::optional<QString> walletKind;
        std::optional<QString> kind;
        std::optional<QString> fromIso;  // inclusive
        std::optional<QString> toIso;    // exclusive
        std::optional<QString> asOfIso;  // inclusive
        std::optional<QString> userId;
    };
    QCoro::Task<double> signedSum(QString organizationId, SumFilter filter = {});
    QCoro::Task<double> cashSum(QString organizationId);
    QCoro::Task<double> bankSum(QString organizationId, QString bankId, std::optional<QString> accountId);

    // Both also keep to the pharmacy: the given one, else the selected one.
    QCoro::Task<void> softDeleteBySource(QString sourceId, QString sourceType, syncdb::WriteContext &tx,
                                         std::optional<QString> organizationId = std::nullopt);
    // In one write transaction: the pharmacy's live row of the given id in the table (a name of the
    // code's own, never of the data) soft-deleted, with the ledger entries it is the source of.
    QCoro::Task<void> softDeleteWithEntries(QString table, QString id, QString sourceType, QString organizationId);
    QCoro::Task<void> updateBySource(double amount, std::optional<QString> bankId, std::optional<QString> description,
                                     std::optional<QString> accountId, QString sourceId, syncdb::WriteContext &tx,
                                     QString walletKind, std::optional<QString> organizationId = std::nullopt);
    // One row by id, of the given pharmacy: a new amount and direction, or soft-deleted.
    // atIso is the caller's time of the change.
    QCoro::Task<void> updateAmountById(QString id, double amount, QString direction, QString atIso,
                                       syncdb::WriteContext &tx, QString organizationId);
    QCoro::Task<void> softDeleteById(QString id, QString atIso, syncdb::WriteContext &tx, QString organizationId);
    QCoro::Task<bool> existsForSource(QString organizationId, QString sourceId, syncdb::WriteContext &tx);

    // The signed value of a row in SQL: money in counts plus, everything else minus.
    static inline const QString kSignedAmount =
        QStringLiteral("CASE WHEN direction = 'in' THEN amount ELSE -amount END");

private:
    static QCoro::Task<QString> _resolveUserId(QString actingId, syncdb::WriteContext *tx);
    static QCoro::Task<double> _sum(QString where, QVariantList params);
};
