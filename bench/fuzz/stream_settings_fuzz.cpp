// A mutation loop over the sync stream's line reader and the settings reader: valid stream lines and
// settings files are mutated (bytes flipped, ranges cut and repeated, runs of brackets, quotes and line
// ends put in) and fed to the JSON reader, the staging of data lines on the writer's thread, a sync
// client reading them from a loopback stream, and the settings store opening them as its files. Any
// crash, hang or sanitizer finding ends the run with a failure; the input that caused it is written
// to fuzz-crash.bin first when the process survives to tell.
//
//   cmake -B build -DKAVELO_BUILD_BENCH=ON && cmake --build build --target fuzz_stream_settings -- -j3
//   build/bin/fuzz_stream_settings [seconds=180] [seed]
// (in build-sanitize/ after scripts/test --sanitize, the same with AddressSanitizer and UBSan).

#include "core/cache/storage_box.h"
#include "core/utils/json_qt.h"
#include "support/scripted_http_server.h"

#include <syncdb/database.h>
#include <syncdb/json_text.h>
#include <syncdb/sync_client.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <random>

namespace {

using json = nlohmann::ordered_json;

const char *const kSeeds[] = {
    R"({"checkpoint":{"last_op_id":"3","write_checkpoint":null,"buckets":[{"bucket":"org:1","priority":2,"checksum":6,"count":3}]}})",
    R"({"data":{"bucket":"org:1","after":"0","next_after":"3","has_more":false,"data":[{"op_id":"1","op":"PUT","object_type":"items","object_id":"a","data":{"name":"فاتورة","qty":2,"price":2.0},"checksum":1},{"op_id":"2","op":"REMOVE","object_type":"items","object_id":"b","checksum":2},{"op_id":"3","op":"CLEAR","checksum":3}]}})",
    R"({"checkpoint_diff":{"last_op_id":"4","write_checkpoint":"2","updated_buckets":[{"bucket":"global","priority":3,"checksum":1,"count":1}],"removed_buckets":["org:1"]}})",
    R"({"checkpoint_complete":{"last_op_id":"3"}})",
    R"({"partial_checkpoint_complete":{"last_op_id":"3","priority":2}})",
    R"({"token_expires_in":25})",
    R"({"theme":"dark","lang":"ar","selectedRole":"{\"id\":\"r1\",\"organization\":{\"id\":\"org-1\"}}","loggedIn":true,"pos_tab_count:org-1":3})",
};

class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}

    QByteArray next()
    {
        QByteArray out = QByteArray(kSeeds[pick(std::size(kSeeds))]);
        if (pick(4) == 0)
            out += '\n' + QByteArray(kSeeds[pick(std::size(kSeeds))]);
        const int steps = 1 + int(pick(6));
        for (int i = 0; i < steps; ++i)
            mutate(out);
        return out;
    }

private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    void mutate(QByteArray &b)
    {
        const qsizetype at = b.isEmpty() ? 0 : qsizetype(pick(size_t(b.size()) + 1));
        static const char specials[] = "[]{}\"\\\n:,0-.e";
        switch (pick(7)) {
        case 0: // a byte changed
            if (!b.isEmpty())
                b[qMin(at, b.size() - 1)] = char(pick(256));
            break;
        case 1: // a range cut
            b.remove(at, qsizetype(pick(32)));
            break;
        case 2: // a range repeated
            if (!b.isEmpty()) {
                const qsizetype from = qMin(at, b.size() - 1);
                const QByteArray part = b.mid(from, qsizetype(1 + pick(64)));
                b.insert(from, part.repeated(int(1 + pick(8))));
            }
            break;
        case 3: { // a run of brackets, now and then far past any nesting limit
            const int n = pick(8) == 0 ? int(1000 + pick(20000)) : int(1 + pick(300));
            b.insert(at, QByteArray(n, pick(2) ? '[' : '{'));
            if (pick(2))
                b.insert(at + n, QByteArray(n, ']'));
            break;
        }
        case 4: // a special character
            b.insert(at, specials[pick(sizeof(specials) - 1)]);
            break;
        case 5: // a long string
            b.insert(at, QByteArray(int(pick(4096)), 'x'));
            break;
        default: // another seed spliced in
            b.insert(at, QByteArray(kSeeds[pick(std::size(kSeeds))]));
            break;
        }
    }

    std::mt19937 rng_;
};

// The value read is walked, copied and written again, as the callers do.
void readJson(const QByteArray &bytes)
{
    if (std::optional<json> v = syncdb::parseJson(bytes)) {
        const json copy = *v;
        (void)copy.dump(-1, ' ', false, json::error_handler_t::replace);
        (void)JsonQt::fromVariant(JsonQt::toVariant(copy));
    }
}

template <typename T>
void await(QCoro::Task<T> task)
{
    QCoro::waitFor([](QCoro::Task<T> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception &) {
            // Refusing the input is the expected answer.
        }
    }(std::move(task)));
}

class NullConnector : public syncdb::SyncConnector {
public:
    explicit NullConnector(QString endpoint) : endpoint_(std::move(endpoint)) {}
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        co_return syncdb::SyncCredentials{endpoint_, QStringLiteral("t")};
    }
    QCoro::Task<void> uploadData(syncdb::Database &) override { co_return; }

private:
    QString endpoint_;
};

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
    const unsigned seed = argc > 2 ? unsigned(std::atoi(argv[2])) : 20240611u;
    Mutator mutator(seed);

    syncdb::Schema schema;
    schema.push_back({"items",
                      {{"name", syncdb::ColumnType::Text}, {"qty", syncdb::ColumnType::Integer}, {"price", syncdb::ColumnType::Real}},
                      {},
                      false});
    syncdb::Database db;
    await(db.open(home.filePath(QStringLiteral("fuzz.db")), QStringLiteral("00112233445566778899aabbccddeeff"), schema));
    ScriptedHttpServer server;
    QDir().mkpath(StorageBox::folder());
    const QString settings = QDir(StorageBox::folder()).filePath(QStringLiteral("fuzz"));

    QElapsedTimer clock;
    clock.start();
    long iterations = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        const QByteArray input = mutator.next();
        write(home.filePath(QStringLiteral("fuzz-crash.bin")), input);
        ++iterations;

        for (const QByteArray &lineText : input.split('\n'))
            readJson(lineText);
        await(db.stageDataLine(input));
        if (iterations % 25 == 0) {
            syncdb::Checkpoint cp;
            cp.lastOpId = 3;
            cp.buckets.push_back({QStringLiteral("org:1"), 2, 6, 3});
            await(db.applyCheckpoint(cp));
        }

        // The settings store opens the input as its damaged main file and as its copy.
        write(settings + QStringLiteral(".gs"), iterations % 2 ? input : QByteArray("{oops"));
        write(settings + QStringLiteral(".bak"), input);
        {
            StorageBox box = StorageBox::open(QStringLiteral("fuzz"));
            for (const QString &key : box.keys())
                (void)box.read(key);
            box.write(QStringLiteral("touched"), json(iterations));
            box.flush();
        }
        StorageBox::closeAllForTests();

        // Now and then the whole stream client reads the input as the body of a stream.
        if (iterations % 10 == 0) {
            server.setDefault(ScriptedHttpServer::Answer(200, input.toStdString() + "\n", "application/x-ndjson"));
            syncdb::SyncClient client(&db);
            client.retryDelayMs = 60000;
            client.maxLineBytes = 1 << 16;
            await(client.connect(std::make_shared<NullConnector>(server.baseUrl(QString())), QVariantMap{{"organization_id", "1"}}));
            QDeadlineTimer until(300);
            while (!db.status().downloadError && !until.hasExpired())
                QTest::qWait(5);
            client.disconnect();
        }
        if (iterations % 500 == 0)
            std::printf("%ld inputs, %lld s\n", iterations, clock.elapsed() / 1000);
    }
    await(db.close());
    std::printf("done: %ld inputs in %d s without a crash\n", iterations, seconds);
    return 0;
}
