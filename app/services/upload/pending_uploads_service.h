#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "core/utils/observable.h"

#include <optional>
#include <vector>

namespace syncdb { class Watch; }
struct PendingSyncOp;

// One waiting change of the local upload queue.
struct PendingUpload {
    qint64 id = 0;
    QString op;
    QString table;
    QString rowId;
    QJsonObject data;
    std::optional<QDateTime> createdAt;

    static std::optional<PendingUpload> fromPsCrudRow(const QVariantMap &row);
};

// What the upload queue holds, in what the user made: each local write transaction is one change (a
// sale with its lines, stock and money rows is one), of which those that write an order of sale are
// sales; the operations are the queue's rows.
struct PendingQueueSummary {
    int operations = 0;
    int changes = 0;
    int sales = 0;
    bool operator==(const PendingQueueSummary &) const = default;
};

// The number of rows in the upload queue, emitted at once and whenever it changed; with it, the
// queue's summary (also kept as PendingUploadsService::summaryNotifier()).
class PendingCountStream : public QObject {
    Q_OBJECT
public:
    explicit PendingCountStream(QObject *parent = nullptr);
    std::optional<int> last() const { return last_; }
    void cancel();

signals:
    void count(int value);
    void summary(const PendingQueueSummary &value);
    void done();

private:
    void emitCount(int value);
    void emitRows(const QList<QVariantMap> &rows);
    QCoro::Task<void> refetch();
    QPointer<syncdb::Watch> watch_;
    QMetaObject::Connection status_;
    std::optional<int> last_;
    bool cancelled_ = false;
};

class PendingUploadsService {
public:
    PendingUploadsService() = delete;
    static QCoro::Task<QList<PendingUpload>> getPendingUploads();
    // A new stream; the caller owns it (parent).
    static PendingCountStream *watchPendingCount(QObject *parent);
    static int parseCount(const QVariant &value);
    // The summary of queue rows (each with its "tx_id" and "data").
    static PendingQueueSummary summarize(const QList<QVariantMap> &rows);
    // The same count of the operations of a rescue dump.
    static PendingQueueSummary summarize(const std::vector<PendingSyncOp> &operations);
    // The summary of the queue of the open database, as last read: read when the database opens,
    // so that it is known from the first frame after a start, and again at every change of the queue.
    static Observable<PendingQueueSummary> &summaryNotifier();
    // Reads the queue of the open database into summaryNotifier(); never fails.
    static QCoro::Task<void> refreshSummary();
    static inline const QString kQueueSql = QStringLiteral("SELECT tx_id, data FROM ps_crud");
};
