// The rows of a bucket the service no longer streams, dropped in short transactions.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace syncdb {

class Database;

// How many rows of one kind a step of a drop deletes at a time, between two looks at the step's
// time: as many as the time a row of the kind took in its last chunk says fit in kChunkMs, from one
// to the most asked (an order's deletion takes its kept shares away, a millisecond or more under
// load; a line's, its order gone, much less), so that a step ends close to its time whatever its
// rows cost. A kind not timed yet goes kFirstRows at a time.
class DropChunks {
public:
    static constexpr double kChunkMs = 5;
    static constexpr int kFirstRows = 5;
    // Untimed: every chunk as large as asked (a drop inside one transaction).
    explicit DropChunks(bool timed = true) : timed_(timed) {}
    int rowsOf(const QString &kind, int most) const;
    // A chunk of the kind deleted that many rows in that time.
    void took(const QString &kind, int rows, qint64 nsecs);

private:
    bool timed_;
    QHash<QString, double> msPerRow_;
};

// A bucket no longer streamed (another pharmacy's, after a switch) is only marked at the apply that
// drops it, unless it holds a few rows only; its rows then go in short transactions of about
// kStepMs each, which run one after another in the background (after that apply, and on opening a
// file whose drop a crash or a close left under way), the write lock free between two, so that the
// counter's writes come between them.
class BucketDrops : public QObject {
    Q_OBJECT
public:
    // A step's commit does not wait for the disk, so many short steps cost little more than a few
    // long ones, and the counter's write queued behind one waits less.
    static constexpr int kStepMs = 25;
    // The most rows of a kind a step deletes at a time, between two looks at the time (DropChunks).
    static constexpr int kChunkRows = 50;
    // The rows of noughts a step's end of the drop deletes from a kept table at a time.
    static constexpr int kKeptRows = 200;
    // A dropped bucket of at most this many rows goes inside the apply itself.
    static constexpr int kAtOnceRows = 5000;

    // The drops of that database (a child of it, made at the first use).
    static BucketDrops &of(Database &db);

    // One step; true while rows remain to be dropped.
    QCoro::Task<bool> step();
    // The steps, one after another in the background, unless they run already or are not to.
    void start();

    // Whether the steps run by themselves (the default); when not, only step() runs them.
    void setInBackground(bool on) { inBackground_ = on; }
    void setAtOnceRows(int rows) { atOnceRows_ = rows; }
    int atOnceRows() const { return atOnceRows_; }
    // The time a step runs on before it commits (0: a single chunk of rows a step).
    void setStepMs(int ms) { stepMs_ = ms; }
    void setKeptRows(int rows) { keptRows_ = rows; }

signals:
    // After each step: how long it held the write lock, and whether rows remain.
    void stepped(double heldMs, bool more);

private:
    explicit BucketDrops(Database &db);
    Database &db_;
    bool inBackground_ = true;
    bool running_ = false;
    int atOnceRows_ = kAtOnceRows;
    int stepMs_ = kStepMs;
    int keptRows_ = kKeptRows;
    // The tables the steps so far changed, told once the drop ends.
    QSet<QString> changed_;
    // The time a row of each kind took, kept from step to step (a step runs on the writer's thread).
    std::shared_ptr<DropChunks> chunks_ = std::make_shared<DropChunks>();
};

} // namespace syncdb
