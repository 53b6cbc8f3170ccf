#pragma once

#include "models/money/cashbox_count_models.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The cash-box counts of a pharmacy: the opening (primary) count and the ordinary counts, each
// written whole with its lines and the ledger rows of its differences. No state.
class CashboxCountsService {
public:
    // The cash box, then one box per counted bank account.
    QCoro::Task<QList<CashboxBox>> resolveBoxes(QString organizationId);
    // One write transaction; an ordinary count throws CashboxExpectedMovedError when a wallet's
    // balance moved since its box was resolved. Returns the new count's id.
    QCoro::Task<QString> saveSession(QList<CashboxBox> boxes, CashboxAmounts counted, bool isPrimary,
                                     std::optional<QString> note, QString organizationId, QString actingUserId);
    // Edits the opening count in place: new amounts of its lines by line id, and lines for boxes it
    // had none for (amounts by box key).
    QCoro::Task<void> updatePrimarySession(QHash<QString, double> lineAmounts, CashboxAmounts addedAmounts,
                                           QList<CashboxBox> addedBoxes, QString organizationId, QString actingUserId);

    // The live count of that id of the given pharmacy (the selected one when none is given).
    QCoro::Task<std::optional<CashboxCountWithLines>> getSession(QString countId,
                                                                 std::optional<QString> organizationId = std::nullopt);
    QCoro::Task<std::optional<CashboxCountWithLines>> getPrimarySession(QString organizationId);
    // When the pharmacy's opening count was taken: the earliest counted_at of its live primary
    // counts, or none when there is none or the value is not a date.
    QCoro::Task<std::optional<QDateTime>> primaryCompletedAt(QString organizationId);

    // Live queries, owned by parent; their rows read with the map functions below.
    syncdb::Watch *watchPrimaryStatus(QString organizationId, QObject *parent);
    static std::optional<QDateTime> mapPrimaryStatus(const syncdb::Rows &rows);
    // The 50 newest live ordinary counts, each with the net of its standing adjustments as its total
    // variance. A count whose adjustments were all reversed since is left out, as the over and short log
    // leaves them out; a count that posted none (nothing was over or short) stays.
    syncdb::Watch *watchHistory(QString organizationId, QObject *parent);
    static QList<CashboxCountModel> mapHistory(const syncdb::Rows &rows);

    // The ledger rows that stand for counts' overs and shorts: live count adjustments, neither a
    // reversal nor reversed since. The condition on the ledger alias "le" and its values in order; the
    // over and short log and the count history both read through it.
    static QString standingAdjustmentsWhere();
    static QVariantList standingAdjustmentsParams(const QString &organizationId);

    static inline const QString kNoPrimarySession = QStringLiteral("No primary جرد session to edit");

private:
    static QCoro::Task<std::optional<CashboxCountWithLines>> _readCount(QString where, QVariantList params,
                                                                      QString organizationId,
                                                                      syncdb::WriteContext *tx);
};
