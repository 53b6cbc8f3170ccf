#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>

namespace syncdb { class Watch; }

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

// The number of rows in the upload queue, emitted at once and whenever it changed.
class PendingCountStream : public QObject {
    Q_OBJECT
public:
    explicit PendingCountStream(QObject *parent = nullptr);
    std::optional<int> last() const { return last_; }
    void cancel();

signals:
    void count(int value);
    void done();

private:
    void emitCount(int value);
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
};
