// A day at the counter under faults. The stand-in with the demo seed runs in this process; the client
// (soak_client.cpp) runs in child processes on this run's home and works at the counter, while at
// seeded moments the client is killed by SIGKILL (at random, in a save, in an upload, in the first
// download of a fresh sign-in) and started again, and the stand-in drops requests and streams,
// answers 500 and 503, stalls, sends a checkpoint twice and restarts. At the end the network heals,
// the client drains its queue, and its file is held against a fresh download of the server.
//   SOAK_MINUTES (10 by default), SOAK_SEED (a random one by default; printed)
#include "soak_client.h"

#include "start_flow/second_device.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>

namespace {

using Json = nlohmann::ordered_json;

// The stand-in of the run: its store in the home, on the same ports across restarts.
class SoakServer {
public:
    explicit SoakServer(const QString &home)
    {
        options_.dataDir = QDir(home).filePath("standin").toStdString();
        options_.seedFile = KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json";
        options_.passwordIterations = 1000;
        start();
    }
    standin::Server &operator*() { return *server_; }
    standin::Server *operator->() { return server_.get(); }
    void restart()
    {
        server_->stop();
        server_.reset();
        start();
    }

private:
    void start()
    {
        for (int attempt = 0;; ++attempt) {
            try {
                server_ = std::make_unique<standin::Server>(options_);
                server_->start();
                break;
            } catch (const std::exception &) {
                server_.reset();
                if (attempt >= 50)
                    throw;
                QTest::qWait(100); // the ports of the stopped server are not free yet
            }
        }
        options_.restPort = server_->restPort();
        options_.syncPort = server_->syncPort();
    }
    standin::Options options_;
    std::unique_ptr<standin::Server> server_;
};

// One life of the client.
class ClientProcess {
public:
    ClientProcess(const QMap<QString, QString> &vars)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // this run's home
        for (auto it = vars.begin(); it != vars.end(); ++it)
            env.insert(it.key(), it.value());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QCoreApplication::applicationFilePath(),
                       {"--gtest_also_run_disabled_tests", "--gtest_filter=SoakClient.DISABLED_WorksAtTheCounter"});
        process_.waitForStarted(30000);
    }
    ~ClientProcess() { kill(); }
    // Reads what the client wrote; whether it still runs.
    bool running()
    {
        process_.waitForReadyRead(20);
        output_ += QString::fromUtf8(process_.readAll());
        return process_.state() != QProcess::NotRunning;
    }
    bool said(const QString &line) { return running(), output_.contains(line + '\n'); }
    // Waits until cond holds or the client ends or the time passes; whether cond holds.
    template <typename F> bool waitFor(F cond, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!cond() && running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return cond();
    }
    void kill()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
            process_.waitForFinished(30000);
        }
        output_ += QString::fromUtf8(process_.readAll());
    }
    bool endedNormally() const { return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0; }
    QString output() const { return output_; }

private:
    QProcess process_;
    QString output_;
};

struct Tally {
    std::map<std::string, int> kills;
    std::map<std::string, int> faults;
    QStringList clientFailures;
};

// One server fault at a seeded moment.
void injectFault(SoakServer &server, std::mt19937 &rng, Tally &tally)
{
    const std::string upload = "powersync/upload";
    const std::string error = R"({"message":"The server is failing."})";
    switch (rng() % 7) {
    case 0:
        server->scriptNext("POST", upload, {200, "", 0, true});
        ++tally.faults["dropped mid-request"];
        break;
    case 1:
        server->dropOpenStreams();
        ++tally.faults["dropped mid-stream"];
        break;
    case 2:
        server->scriptNext("POST", upload, {500, error});
        ++tally.faults["HTTP 500"];
        break;
    case 3: {
        const char *paths[][2] = {{"POST", "powersync/upload"}, {"POST", "sync/stream"}, {"POST", "powersync/token"},
                                  {"GET", "write-checkpoint2.json"}};
        const auto &p = paths[rng() % 4];
        server->scriptNext(p[0], p[1], {503, error});
        ++tally.faults["HTTP 503"];
        break;
    }
    case 4:
        server->scriptNext("POST", upload, {0, "", 30000});
        ++tally.faults["stalled 30 s"];
        break;
    case 5:
        server->repeatNextCheckpoint();
        ++tally.faults["checkpoint twice"];
        break;
    default:
        server.restart();
        ++tally.faults["server restart"];
        break;
    }
}

int uniform(std::mt19937 &rng, int from, int to) { return from + static_cast<int>(rng() % static_cast<unsigned>(to - from + 1)); }

QString tail(const QString &text) { return text.right(3000); }

Json readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Json();
    return Json::parse(f.readAll().toStdString(), nullptr, false);
}

// A drain life of the client: no faults, no kill; its snapshot, or null.
Json drain(Tally &tally, const QString &home, bool wipe, int limitMs)
{
    const QString path = QDir(home).filePath("client-snapshot.json");
    QFile::remove(path);
    ClientProcess client({{"SOAK_MODE", "drain"}, {"SOAK_SNAPSHOT", path}, {"SOAK_WIPE", wipe ? "1" : "0"},
                          {"SOAK_DRAIN_MS", QString::number(limitMs)}});
    client.waitFor([&] { return client.said("drained"); }, limitMs + 120000);
    client.kill();
    if (!client.output().contains("drained\n"))
        tally.clientFailures << "the draining client did not finish:\n" + tail(client.output());
    return readJson(path);
}

struct Journal {
    QStringList order;                // operation ids, as attempted
    QMap<QString, QString> kindOf;    // id -> kind
    QSet<QString> saved;              // ids the client saw saved
    QMap<QString, QString> failures;  // id -> message
};

Journal readJournal()
{
    Journal j;
    QFile f(soakJournalPath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return j;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        const QStringList fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        if (fields[0] == "attempt") {
            j.order << fields[2];
            j.kindOf[fields[2]] = fields[1];
        } else if (fields[0] == "saved") {
            j.saved.insert(fields[2]);
        } else if (fields[0] == "failed") {
            j.failures[fields[2]] = fields.mid(3).join(' ');
        }
    }
    return j;
}

double number(const Json &map, const std::string &key)
{
    return map.contains(key) && map[key].is_number() ? map[key].get<double>() : 0.0;
}

} // namespace

TEST(Soak, ADayAtTheCounterUnderFaultsLosesAndDoublesNothing)
{
    // The run bounds its own waits; those of the helpers it shares with the tests must not end at a
    // test case's time-out.
    kaveloCaseDeadline() = QDeadlineTimer(QDeadlineTimer::Forever);
    TempHome home;
    const double minutes = qEnvironmentVariableIsSet("SOAK_MINUTES") ? qEnvironmentVariable("SOAK_MINUTES").toDouble() : 10;
    const unsigned seed = qEnvironmentVariableIsSet("SOAK_SEED") ? qEnvironmentVariable("SOAK_SEED").toUInt() : std::random_device()();
    std::printf("soak: seed %u, %g minutes (repeat with: scripts/soak %g %u)\n", seed, minutes, minutes, seed);
    std::fflush(stdout);
    std::mt19937 rng(seed);
    SoakServer server(home.path());
    {
        QFile env(QDir(home.path()).filePath(".env.test"));
        ASSERT_TRUE(env.open(QIODevice::WriteOnly));
        env.write(("API_BASE_URL=" + server->restBaseUrl() + "\nPOWERSYNC_URL=" + server->syncUrl() +
                   "\nAPP_ENVIRONMENT=development\nENABLE_LOGGING=false\n")
                      .c_str());
    }

    Tally tally;
    QDeadlineTimer deadline(static_cast<qint64>(minutes * 60'000));
    while (!deadline.hasExpired()) {
        enum Kill { atRandom, inSave, inUpload, inFirstDownload };
        const unsigned roll = rng() % 100;
        const Kill kill = roll < 35 ? atRandom : roll < 60 ? inSave : roll < 85 ? inUpload : inFirstDownload;
        QMap<QString, QString> vars{{"SOAK_MODE", "work"}, {"SOAK_SEED", QString::number(rng())}};
        if (kill == inSave)
            vars["SOAK_KILL_AT_SAVE"] = QString::number(uniform(rng, 1, 12));
        if (kill == inFirstDownload) {
            // A clean sign-out first, then a fresh sign-in whose download the kill cuts off.
            const Json drained = drain(tally, home.path(), true, 120000);
            if (drained.is_null() || drained.value("pending_uploads", -1) != 0)
                continue;
            server->stallStreamAfterLines(uniform(rng, 1, 2), 4000);
        }
        const int streamsBefore = server->requestCount("POST", "sync/stream");
        ClientProcess client(vars);
        if (kill == inFirstDownload) {
            client.waitFor([&] { return server->requestCount("POST", "sync/stream") > streamsBefore; }, 60000);
            QTest::qWait(uniform(rng, 300, 2500));
            server->stallStreamAfterLines(-1, 0);
            const bool downloading = !client.said("ready");
            client.kill();
            ++tally.kills[downloading ? "in a first download" : "at random"];
            continue;
        }
        if (!client.waitFor([&] { return client.said("ready"); }, 180000)) {
            client.kill();
            tally.clientFailures << "the client was not ready in time:\n" + tail(client.output());
            continue;
        }
        // The work of this life, with a server fault now and then.
        QDeadlineTimer life(uniform(rng, 3000, 15000));
        while (!life.hasExpired() && client.running()) {
            QDeadlineTimer gap(uniform(rng, 500, 3000));
            client.waitFor([] { return false; }, static_cast<int>(std::max<qint64>(0, std::min(gap.remainingTime(), life.remainingTime()))));
            if (!life.hasExpired() && rng() % 3 == 0)
                injectFault(server, rng, tally);
        }
        if (kill == inSave && client.waitFor([&] { return client.said("killed in a save"); }, 60000)) {
            client.kill();
            ++tally.kills["in a save"];
            continue;
        }
        if (kill == inUpload) {
            const int uploads = server->requestCount("POST", "powersync/upload");
            server->scriptNext("POST", "powersync/upload", {0, "", 5000});
            if (client.waitFor([&] { return server->requestCount("POST", "powersync/upload") > uploads; }, 20000)) {
                QTest::qWait(uniform(rng, 0, 1000));
                client.kill();
                ++tally.kills["in an upload"];
                continue;
            }
        }
        if (!client.running() && !client.output().contains("killed in a save")) {
            tally.clientFailures << "the client ended by itself:\n" + tail(client.output());
            continue;
        }
        client.kill();
        ++tally.kills["at random"];
    }

    // The network heals and the client drains.
    server->clearScripts();
    server->dropStreamAfterLines(-1);
    server->stallStreamAfterLines(-1, 0);
    const Json local = drain(tally, home.path(), false, 240000);
    ASSERT_FALSE(local.is_null()) << tally.clientFailures.join('\n').toStdString();
    const QString org = QString::fromStdString(local.value("organization_id", std::string()));
    Json remote;
    {
        syncdb::Database device;
        syncdb::SyncClient sync(&device);
        // The whole pharmacy with the day's rows, on a machine that may be busy.
        syncSecondDevice(device, sync, QDir(home.path()).filePath("server-view.db"), server->syncUrl(), server->restPort(), org,
                         kDemoManager, nullptr, 300000);
        if (HasFatalFailure()) { // no view of the server to hold the client's file against
            const syncdb::SyncStatus st = device.status();
            sync.disconnect();
            awaitTask(device.close());
            FAIL() << "the server's rows did not download to a second device (connected " << st.connected << ", downloading "
                   << st.downloading << ", "
                   << (st.downloadProgress ? st.downloadProgress->downloadedOperations : -1) << " of "
                   << (st.downloadProgress ? st.downloadProgress->totalOperations : -1) << " operations, error "
                   << st.downloadError.value_or("-").toStdString() << ")\n"
                   << tally.clientFailures.join('\n').toStdString();
        }
        remote = soakSnapshot(device, org);
        sync.disconnect();
        awaitTask(device.close());
    }

    // What was done, against both sides.
    const Journal journal = readJournal();
    QStringList mismatches;
    int savedLocally = 0, uploaded = 0, lost = 0, doubled = 0, rowsMissing = 0, rowsExtra = 0;
    std::map<std::string, std::array<int, 3>> byKind; // attempted, saved locally, uploaded
    for (const QString &id : journal.order) {
        const std::string key = id.toStdString();
        const double here = number(local["marks"], key), there = number(remote["marks"], key);
        const QString name = journal.kindOf.value(id) + ' ' + id;
        savedLocally += here >= 1;
        uploaded += there >= 1;
        std::array<int, 3> &kind = byKind[journal.kindOf.value(id).toStdString()];
        kind[0] += 1;
        kind[1] += here >= 1;
        kind[2] += there >= 1;
        if (here > 1 || there > 1) {
            ++doubled;
            mismatches << QStringLiteral("doubled: %1 (%2 in the client's file, %3 on the server)").arg(name).arg(here).arg(there);
        }
        if (journal.saved.contains(id) && here < 1) {
            ++lost;
            mismatches << "lost from the client's file after its save: " + name;
        } else if (here >= 1 && there < 1) {
            ++lost;
            mismatches << "saved but not on the server: " + name;
        }
    }
    for (auto it = local["ids"].begin(); it != local["ids"].end(); ++it) {
        const Json &theirs = remote["ids"][it.key()];
        std::set<std::string> mine(it->begin(), it->end()), server(theirs.begin(), theirs.end());
        for (const std::string &id : mine)
            if (!server.count(id)) {
                ++rowsMissing;
                mismatches << QString::fromStdString("row not on the server: " + it.key() + " " + id);
            }
        for (const std::string &id : server)
            if (!mine.count(id) && ++rowsExtra)
                mismatches << QString::fromStdString("row on the server only: " + it.key() + " " + id);
    }
    for (const char *figure : {"stock", "customers", "suppliers", "cash_box"}) {
        std::set<std::string> keys;
        for (auto it = local[figure].begin(); it != local[figure].end(); ++it)
            keys.insert(it.key());
        for (auto it = remote[figure].begin(); it != remote[figure].end(); ++it)
            keys.insert(it.key());
        for (const std::string &k : keys)
            if (std::abs(number(local[figure], k) - number(remote[figure], k)) > 0.005)
                mismatches << QStringLiteral("%1 %2: %3 in the client's file, %4 on the server")
                                  .arg(figure, QString::fromStdString(k))
                                  .arg(number(local[figure], k), 0, 'f', 3)
                                  .arg(number(remote[figure], k), 0, 'f', 3);
    }
    const long long pending = local.value("pending_uploads", -1LL);
    const std::string integrity = local.value("integrity", std::string());
    if (pending != 0)
        mismatches << QStringLiteral("the upload queue holds %1 operations").arg(pending);
    if (integrity != "ok")
        mismatches << "the client's file fails its integrity check: " + QString::fromStdString(integrity);

    int kills = 0, faults = 0;
    for (const auto &[kind, n] : tally.kills)
        kills += n;
    for (const auto &[kind, n] : tally.faults)
        faults += n;
    std::printf("\nsoak: seed %u, %g minutes\n", seed, minutes);
    const auto row = [](const std::string &what, const QString &value) {
        std::printf("  %-34s %s\n", what.c_str(), value.toUtf8().constData());
    };
    row("operations attempted", QString::number(journal.order.size()));
    row("  failed with a message", QString::number(journal.failures.size()));
    row("saved locally", QString::number(savedLocally));
    row("uploaded", QString::number(uploaded));
    for (const auto &[kind, n] : byKind)
        row("  " + kind + " (attempted/saved/uploaded)", QStringLiteral("%1 / %2 / %3").arg(n[0]).arg(n[1]).arg(n[2]));
    row("kills", QString::number(kills));
    for (const auto &[kind, n] : tally.kills)
        row("  " + kind, QString::number(n));
    row("faults", QString::number(faults));
    for (const auto &[kind, n] : tally.faults)
        row("  " + kind, QString::number(n));
    row("lost operations", QString::number(lost));
    row("doubled operations", QString::number(doubled));
    row("rows not on the server", QString::number(rowsMissing));
    row("rows on the server only", QString::number(rowsExtra));
    row("upload queue at the end", QString::number(pending));
    row("integrity_check", QString::fromStdString(integrity));
    row("client failures", QString::number(tally.clientFailures.size()));
    row("mismatches", QString::number(mismatches.size()));
    std::fflush(stdout);
    for (const QString &m : mismatches)
        ADD_FAILURE() << m.toStdString();
    for (const QString &f : tally.clientFailures)
        ADD_FAILURE() << f.toStdString();
    for (auto it = journal.failures.begin(); it != journal.failures.end(); ++it)
        std::printf("  operation %s failed: %s\n", it.key().toUtf8().constData(), it.value().toUtf8().constData());
}
