// A day at the counter under faults. The stand-in with the demo seed runs in this process; the client
// (soak_client.cpp) runs in child processes on this run's home, one computer shared by two accounts:
// each life signs in as the demo manager for the demo pharmacy or as the chain manager for the chain's
// north branch (the one signed in before signs out first) and works at the counter, while at seeded
// moments the client is killed by SIGKILL (at random, in a save, in an upload, in the first download
// of a fresh sign-in) and started again, and the stand-in drops requests and streams, answers 500 and
// 503, stalls, sends a checkpoint twice and restarts. At the end the network heals, each account
// drains its queue, and every saved operation and the client's file are held against the stand-in's
// own store; no request may have carried one account's credentials for the other's pharmacy, no row
// of one pharmacy may stand in the other's file or have been uploaded under the other's account, and
// the run must have done a day's work for its minutes.
//   SOAK_MINUTES (10 by default), SOAK_SEED (a random one by default; printed)
//   SOAK_PLANT: faults for the end check to find, comma-separated (see soak_client.cpp; "server-loses-a-row" removes a
//   saved sale from the server's store; with the first account's credentials, "foreign-request" asks a
//   sync token for the other's pharmacy and "foreign-upload" uploads a row of it)
#include "soak_client.h"

#include "start_flow/second_device.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>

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
        collect();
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
        server_->keepUploadedRows();
    }

public:
    // The requests and uploaded rows of the run so far, kept across restarts.
    void collect()
    {
        for (standin::LoggedRequest &r : server_->takeRequestLog())
            requests.push_back(std::move(r));
        for (standin::UploadedRow &r : server_->takeUploadedRows())
            uploads.push_back(std::move(r));
    }
    // The server's own store, read for a pharmacy.
    SoakQuery query()
    {
        return [this](const QString &sql, const QString &organizationId) {
            return server_->query(sql.toStdString(), {Json(organizationId.toStdString())});
        };
    }
    std::vector<standin::LoggedRequest> requests;
    std::vector<standin::UploadedRow> uploads;

private:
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
    std::map<std::string, int> lives; // per account
    int switches = 0;                 // sign-outs of one account before the other's sign-in
    int firstSyncs = 0;               // work lives whose own first sync completed
    int cutInFirstDownload = 0;       // work lives killed in their first download, by design
    int secondAfterMore = 0;          // lives of the second account after the first had issued more write checkpoints
    int secondHeldBack = 0;           // lives the seed gave the second account, given to the first instead
    long long rowsArrivedChecked = 0; // rows the server held at a life's end, looked for in the next life's file
    int rowsArrivedMissing = 0;
    QStringList clientFailures;
    QStringList leaks;                // rows of one pharmacy seen in the other's file
};

// One of the two accounts of the run and the pharmacy it works for.
struct Account {
    std::string email;
    QString userId;
    QString pharmacy;
};

// The environment of a life of the client as this account.
QMap<QString, QString> lifeOf(const Account &account, const Account &other)
{
    return {{"SOAK_ACCOUNT", QString::fromStdString(account.email)},
            {"SOAK_PHARMACY", account.pharmacy},
            {"SOAK_OTHER_PHARMACY", other.pharmacy}};
}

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

// Where a life leaves the ids its file holds once its first sync is done.
QString readyIdsPath(const QString &home) { return QDir(home).filePath("ready-ids.json"); }

// A drain life of the client as that account: no faults, no kill; ends with a sign-out or a wiped file
// when asked. Its snapshot, or null; rows of the other's pharmacy in the file are noted as leaks.
Json drain(Tally &tally, const QString &home, const Account &account, const Account &other, bool wipe, bool signOut,
           int limitMs)
{
    const QString path = QDir(home).filePath("client-snapshot.json");
    QFile::remove(path);
    QMap<QString, QString> vars = lifeOf(account, other);
    vars["SOAK_MODE"] = "drain";
    QFile::remove(readyIdsPath(home));
    vars["SOAK_READY_IDS"] = readyIdsPath(home);
    vars["SOAK_SNAPSHOT"] = path;
    vars["SOAK_WIPE"] = wipe ? "1" : "0";
    vars["SOAK_SIGN_OUT"] = signOut ? "1" : "0";
    vars["SOAK_DRAIN_MS"] = QString::number(limitMs);
    ClientProcess client(vars);
    client.waitFor([&] { return client.said("drained"); }, limitMs + 120000);
    client.kill();
    if (!client.output().contains("drained\n"))
        tally.clientFailures << "the draining client did not finish:\n" + tail(client.output());
    if (signOut && !client.output().contains("signed out: yes\n"))
        tally.clientFailures << QString::fromStdString("the sign-out of " + account.email + " failed:\n") + tail(client.output());
    const Json snapshot = readJson(path);
    if (!snapshot.is_null())
        for (auto it = snapshot["foreign_rows"].begin(); it != snapshot["foreign_rows"].end(); ++it)
            tally.leaks << QStringLiteral("%1 rows of %2 in the file of %3 (%4, %5 of them with a figure other than 0; %6 …)")
                               .arg((*it)["rows"].get<long long>())
                               .arg(other.pharmacy, QString::fromStdString(account.email), QString::fromStdString(it.key()))
                               .arg((*it)["with figures"].get<long long>())
                               .arg(QString::fromStdString((*it)["first ids"].get<std::string>()));
    return snapshot;
}

struct Journal {
    QStringList order;                // operation ids, as attempted
    QMap<QString, QString> kindOf;    // id -> kind
    QMap<QString, QString> pharmacyOf; // id -> the pharmacy it was done for
    QMap<QString, int> linesOf;       // id -> the lines it was saved with (sales, returns, transfers)
    QMap<QString, double> totalOf;    // id -> the amount it was saved with (sales, returns, payments, expenses, purchases)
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
        if (fields.size() < 4)
            continue;
        if (fields[0] == "attempt") {
            j.order << fields[2];
            j.kindOf[fields[2]] = fields[1];
            j.pharmacyOf[fields[2]] = fields[3];
            for (const QString &detail : fields.mid(4))
                if (detail.startsWith("lines="))
                    j.linesOf[fields[2]] = detail.mid(6).toInt();
                else if (detail.startsWith("total="))
                    j.totalOf[fields[2]] = detail.mid(6).toDouble();
        } else if (fields[0] == "saved") {
            j.saved.insert(fields[2]);
        } else if (fields[0] == "failed") {
            j.failures[fields[2]] = fields.mid(4).join(' ');
        }
    }
    return j;
}

double number(const Json &map, const std::string &key)
{
    return map.contains(key) && map[key].is_number() ? map[key].get<double>() : 0.0;
}

// Failures a correct application gives at the counter: a credit sale over the customer's limit.
const char *const kExpectedFailures[] = {"credit limit", "Credit limit", "exceeds the customer"};

bool expectedFailure(const QString &message)
{
    for (const char *known : kExpectedFailures)
        if (message.contains(QLatin1String(known)))
            return true;
    return false;
}

// The least a run must have done per minute of work (a minute holds several lives, each signing in,
// downloading and saving at the counter for 3 to 15 seconds).
constexpr double kAttemptsPerMinute = 40;
constexpr double kSavesPerMinute = 30;

// The least of each kind of work at the counter per minute (attempted, and saved at half that), and
// the largest share of a kind's attempts that may end in an expected failure. The rates stand well
// below what the client's weights give, so that a run that stops doing one kind fails.
struct KindFloor {
    const char *kind;
    double attemptsPerMinute;
    double expectedFailureShare;
};
constexpr KindFloor kKindFloors[] = {{"cash_sale", 4, 0}, {"card_sale", 1, 0}, {"credit_sale", 1.5, 0.5},
                                     {"return", 0.8, 0}, {"customer_payment", 1, 0}, {"supplier_payment", 1, 0},
                                     {"chain_transfer", 0.3, 0}};

// Planted requests with this account's own API token: a sync token asked for the other's pharmacy, an
// upload of a row of the other's pharmacy (both refused by the server, both sent).
void sendAcross(int restPort, const Account &account, const Account &other, bool askToken, bool upload)
{
    httplib::Client c("127.0.0.1", restPort);
    const Json login{{"email", account.email}, {"password", kDemoPassword}, {"rememberMe", 1}};
    auto r = c.Post("/auth/login", login.dump(), "application/json");
    if (!r || r->status != 200)
        return;
    const httplib::Headers auth{{"Authorization", "Bearer " + Json::parse(r->body)["data"]["token"].get<std::string>()}};
    if (askToken)
        c.Post("/powersync/token", auth, Json{{"organization_id", other.pharmacy.toStdString()}}.dump(), "application/json");
    if (upload) {
        const Json row{{"organization_id", other.pharmacy.toStdString()}, {"name", "Planted expense"}, {"total", 1}};
        const Json op{{"op", "PUT"}, {"table", "expenses"}, {"id", "planted-soak-expense"}, {"data", row}};
        c.Post("/powersync/upload", auth,
               Json{{"organization_id", account.pharmacy.toStdString()}, {"operations", Json::array({op})}}.dump(), "application/json");
    }
}

QString firstOf(const std::vector<Json> &rows, const char *column)
{
    return rows.empty() ? QString() : QString::fromStdString(rows.front().value(column, std::string()));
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
    const QString plant = qEnvironmentVariable("SOAK_PLANT");
    const auto planted = [&plant](const char *fault) { return plant.split(',').contains(QLatin1String(fault)); };
    std::printf("soak: seed %u, %g minutes (repeat with: scripts/soak %g %u)%s\n", seed, minutes, minutes, seed,
                plant.isEmpty() ? "" : qPrintable(" planted: " + plant));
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
    const auto q = server.query();
    // The two accounts of this computer: the demo manager for the demo pharmacy and the chain manager
    // for the chain's north branch.
    std::array<Account, 2> accounts{Account{kDemoManager, {}, {}}, Account{kSoakChainManager, {}, {}}};
    for (Account &a : accounts)
        a.userId = firstOf(q("SELECT id FROM users WHERE email = ?1", QString::fromStdString(a.email)), "id");
    accounts[0].pharmacy = firstOf(q("SELECT id FROM organizations WHERE manager_id = ?1", accounts[0].userId), "id");
    accounts[1].pharmacy = firstOf(q("SELECT id FROM organizations WHERE name = ?1", "Kavelo Chain North"), "id");
    for (const Account &a : accounts)
        ASSERT_FALSE(a.userId.isEmpty() || a.pharmacy.isEmpty()) << a.email << " or its pharmacy is not in the demo seed";

    Tally tally;
    QStringList arrivals; // rows the server held at the end of a life that had not reached the account's file by its next life
    // The rows the server holds for each account's pharmacy at the end of its lives, until a later
    // life of the account has completed its first sync: then its file must hold every one of them.
    std::array<std::map<std::string, std::set<std::string>>, 2> heldAtEnd;
    const auto lifeEnded = [&](int a) {
        const Json ids = soakIds(q, accounts[a].pharmacy);
        for (auto it = ids.begin(); it != ids.end(); ++it)
            for (const Json &id : *it)
                heldAtEnd[a][it.key()].insert(id.get<std::string>());
    };
    const auto arrived = [&](int a) {
        const Json file = readJson(readyIdsPath(home.path()));
        if (file.is_null())
            return;
        for (const auto &[table, ids] : heldAtEnd[a]) {
            std::set<std::string> mine;
            if (file.contains(table))
                for (const Json &id : file[table])
                    mine.insert(id.get<std::string>());
            for (const std::string &id : ids) {
                ++tally.rowsArrivedChecked;
                if (!mine.count(id) && ++tally.rowsArrivedMissing <= 20)
                    arrivals << QString::fromStdString("a row the server held at the end of a life of " + accounts[a].email +
                                                       " had not reached its file by its next life: " + table + " " + id);
            }
        }
        heldAtEnd[a].clear();
        QFile::remove(readyIdsPath(home.path()));
    };
    // The write checkpoints the stand-in has numbered for an account so far (one counter per user).
    const auto writeCheckpoints = [&](int a) {
        const std::vector<Json> rows = q("SELECT coalesce(max(n), 0) AS n FROM st_write_checkpoints WHERE user_id = ?1", accounts[a].userId);
        return rows.empty() ? 0LL : static_cast<long long>(number(rows.front(), "n"));
    };
    QDeadlineTimer deadline(static_cast<qint64>(minutes * 60'000));
    int signedIn = -1; // the account whose session this computer holds
    int lastLife = -1; // the account of the life before
    for (int lifeNo = 0; !deadline.hasExpired(); ++lifeNo) {
        server.collect();
        if (lastLife >= 0)
            lifeEnded(lastLife);
        enum Kill { atRandom, inSave, inUpload, inFirstDownload };
        // The first lives kill in a save and in an upload, one account each; then the seed chooses.
        const unsigned roll = rng() % 100;
        const Kill kill = lifeNo == 0 ? inSave : lifeNo == 1 ? inUpload
                          : roll < 35 ? atRandom : roll < 60 ? inSave : roll < 85 ? inUpload : inFirstDownload;
        int who = lifeNo < 2 ? lifeNo : static_cast<int>(rng() % 2);
        // The first account does not fall behind (its pharmacy has the customers, suppliers and bank a
        // credit or card sale and a payment need): with fewer than a third of the lives so far it takes
        // the next, however few lives a busy machine gets through.
        if (lifeNo >= 2 && 3 * tally.lives[accounts[0].email] < lifeNo)
            who = 0;
        // The second account's lives follow lives of the first that uploaded more: its write
        // checkpoints stand below the first's, as on a computer the first has used longer.
        if (who == 1) {
            if (writeCheckpoints(0) <= writeCheckpoints(1)) {
                who = 0;
                ++tally.secondHeldBack;
            } else {
                ++tally.secondAfterMore;
            }
        }
        lastLife = who;
        const Account &account = accounts[who], &other = accounts[1 - who];
        if (signedIn >= 0 && signedIn != who) {
            // The one signed in signs out first, its queue drained, as at a shared computer.
            drain(tally, home.path(), accounts[signedIn], accounts[1 - signedIn], false, true, 120000);
            arrived(signedIn);
            ++tally.switches;
        }
        signedIn = who;
        ++tally.lives[account.email];
        QMap<QString, QString> vars = lifeOf(account, other);
        vars["SOAK_MODE"] = "work";
        vars["SOAK_SEED"] = QString::number(rng());
        if (kill == inSave)
            vars["SOAK_KILL_AT_SAVE"] = QString::number(uniform(rng, 1, 12));
        if (kill == inFirstDownload) {
            // A clean sign-out first, then a fresh sign-in whose download the kill cuts off.
            const Json drained = drain(tally, home.path(), account, other, true, false, 120000);
            arrived(who);
            if (drained.is_null() || drained.value("pending_uploads", -1) != 0)
                continue;
            server->stallStreamAfterLines(uniform(rng, 1, 2), 4000);
        }
        if (lifeNo == 0 && (planted("foreign-request") || planted("foreign-upload")))
            sendAcross(server->restPort(), account, other, planted("foreign-request"), planted("foreign-upload"));
        const int streamsBefore = server->requestCount("POST", "sync/stream");
        QFile::remove(readyIdsPath(home.path()));
        vars["SOAK_READY_IDS"] = readyIdsPath(home.path());
        ClientProcess client(vars);
        if (kill == inFirstDownload) {
            client.waitFor([&] { return server->requestCount("POST", "sync/stream") > streamsBefore; }, 60000);
            QTest::qWait(uniform(rng, 300, 2500));
            server->stallStreamAfterLines(-1, 0);
            const bool downloading = !client.said("ready");
            client.kill();
            ++tally.kills[downloading ? "in a first download" : "at random"];
            if (downloading) {
                ++tally.cutInFirstDownload;
            } else {
                ++tally.firstSyncs;
                arrived(who);
            }
            continue;
        }
        // Planted "first-sync-held": the first life's stream stalls after its first line, so that its
        // first sync never completes.
        const bool held = lifeNo == 0 && planted("first-sync-held");
        if (held)
            server->stallStreamAfterLines(1, 600000);
        if (!client.waitFor([&] { return client.said("ready"); }, held ? 20000 : 180000)) {
            client.kill();
            if (held)
                server->stallStreamAfterLines(-1, 0);
            tally.clientFailures << "the client was not ready in time:\n" + tail(client.output());
            continue;
        }
        ++tally.firstSyncs;
        arrived(who);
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

    // The network heals; the account signed in drains and signs out, then the other drains.
    server->clearScripts();
    server->dropStreamAfterLines(-1);
    server->stallStreamAfterLines(-1, 0);
    const int last = std::max(signedIn, 0);
    if (lastLife >= 0)
        lifeEnded(lastLife);
    std::array<Json, 2> local;
    local[last] = drain(tally, home.path(), accounts[last], accounts[1 - last], false, true, 240000);
    arrived(last);
    local[1 - last] = drain(tally, home.path(), accounts[1 - last], accounts[last], false, false, 240000);
    arrived(1 - last);
    server.collect();
    for (const Json &l : local)
        ASSERT_FALSE(l.is_null()) << tally.clientFailures.join('\n').toStdString();
    const Journal journal = readJournal();
    if (planted("server-loses-a-row")) // the server's store loses a saved expense
        for (const QString &id : journal.order)
            if (journal.kindOf.value(id) == "expense" && journal.saved.contains(id)) {
                for (const Json &r : q("SELECT id FROM expenses WHERE description = ?1", "soak " + id))
                    server->removeRow("expenses", r.value("id", std::string()));
                break;
            }
    if (planted("server-wrong-total")) // the server's row of a saved cash sale holds another total
        for (const QString &id : journal.order)
            if (journal.kindOf.value(id) == "cash_sale" && journal.saved.contains(id)) {
                Json row = server->row("orders", id.toStdString());
                if (!row.is_object() || !row.contains("id"))
                    continue;
                row["total"] = number(row, "total") + 1;
                server->injectRow("orders", row);
                break;
            }
    // The server's side, from its own store.
    std::array<Json, 2> remote;
    for (int a = 0; a < 2; ++a)
        remote[a] = soakSnapshot(q, accounts[a].pharmacy);

    // What was done, against both sides.
    QStringList mismatches;
    int savedLocally = 0, uploaded = 0, lost = 0, doubled = 0, rowsMissing = 0, rowsExtra = 0, unexpectedFailures = 0;
    int amountsCompared = 0, amountsDiffering = 0;
    std::map<std::string, std::array<int, 3>> byKind; // attempted, saved locally, uploaded
    for (const QString &id : journal.order) {
        const std::string key = id.toStdString();
        const int a = journal.pharmacyOf.value(id) == accounts[1].pharmacy ? 1 : 0;
        const double here = number(local[a]["marks"], key), there = number(remote[a]["marks"], key);
        const QString name = journal.kindOf.value(id) + ' ' + id;
        savedLocally += here >= 1;
        uploaded += there >= 1;
        std::array<int, 3> &kind = byKind[journal.kindOf.value(id).toStdString()];
        kind[0] += 1;
        kind[1] += here >= 1;
        kind[2] += there >= 1;
        const double lines = number(remote[a]["lines"], key);
        const bool linesDoubled = there >= 1 && journal.linesOf.contains(id) && lines > journal.linesOf.value(id);
        if (here > 1 || there > 1 || linesDoubled) {
            if (++doubled <= 30)
                mismatches << QStringLiteral("doubled: %1 (%2 in the client's file, %3 on the server, %4 lines of %5 on the server)")
                              .arg(name)
                              .arg(here)
                              .arg(there)
                              .arg(lines)
                              .arg(journal.linesOf.value(id));
        } else if (there >= 1 && journal.linesOf.contains(id) && lines < journal.linesOf.value(id)) {
            ++lost;
            mismatches << QStringLiteral("lines lost on the server: %1 (%2 of %3)").arg(name).arg(lines).arg(journal.linesOf.value(id));
        }
        // The amount it was saved with, against the server's own row.
        if (there == 1 && journal.totalOf.contains(id)) {
            ++amountsCompared;
            const double stored = number(remote[a]["amounts"], key);
            if (std::abs(stored - journal.totalOf.value(id)) > 0.005 && ++amountsDiffering <= 30)
                mismatches << QStringLiteral("the amount of %1: %2 saved, %3 in the server's row")
                                  .arg(name)
                                  .arg(journal.totalOf.value(id), 0, 'f', 2)
                                  .arg(stored, 0, 'f', 2);
        }
        if (journal.saved.contains(id) && there < 1) {
            ++lost;
            mismatches << "saved but not on the server: " + name;
        } else if (journal.saved.contains(id) && here < 1) {
            ++lost;
            mismatches << "lost from the client's file after its save: " + name;
        } else if (here >= 1 && there < 1) {
            ++lost;
            mismatches << "in the client's file but not on the server: " + name;
        }
    }
    for (auto it = journal.failures.begin(); it != journal.failures.end(); ++it)
        if (!expectedFailure(it.value()) && ++unexpectedFailures <= 20)
            mismatches << QStringLiteral("a save failed outside the expected failures: %1 %2: %3")
                              .arg(journal.kindOf.value(it.key()), it.key(), it.value());
    for (int a = 0; a < 2; ++a) {
        const QString who = QString::fromStdString(accounts[a].email);
        for (auto it = local[a]["ids"].begin(); it != local[a]["ids"].end(); ++it) {
            const Json &theirs = remote[a]["ids"][it.key()];
            std::set<std::string> mine(it->begin(), it->end()), server(theirs.begin(), theirs.end());
            for (const std::string &id : mine)
                if (!server.count(id)) {
                    ++rowsMissing;
                    mismatches << QString::fromStdString("row not on the server: " + it.key() + " " + id) + " (" + who + ")";
                }
            for (const std::string &id : server)
                if (!mine.count(id) && ++rowsExtra)
                    mismatches << QString::fromStdString("row on the server only: " + it.key() + " " + id) + " (" + who + ")";
        }
        for (const char *figure : {"stock", "customers", "suppliers", "cash_box"}) {
            std::set<std::string> keys;
            for (auto it = local[a][figure].begin(); it != local[a][figure].end(); ++it)
                keys.insert(it.key());
            for (auto it = remote[a][figure].begin(); it != remote[a][figure].end(); ++it)
                keys.insert(it.key());
            for (const std::string &k : keys)
                if (std::abs(number(local[a][figure], k) - number(remote[a][figure], k)) > 0.005)
                    mismatches << QStringLiteral("%1 %2 of %3: %4 in the client's file, %5 on the server")
                                      .arg(figure, QString::fromStdString(k), who)
                                      .arg(number(local[a][figure], k), 0, 'f', 3)
                                      .arg(number(remote[a][figure], k), 0, 'f', 3);
        }
        const long long pending = local[a].value("pending_uploads", -1LL);
        const std::string integrity = local[a].value("integrity", std::string());
        if (pending != 0)
            mismatches << QStringLiteral("the upload queue of %1 holds %2 operations").arg(who).arg(pending);
        if (integrity != "ok")
            mismatches << "the client's file fails its integrity check: " + QString::fromStdString(integrity);
    }

    // One session stays one account's: no request with one account's credentials for the other's
    // pharmacy, no row of one pharmacy uploaded under the other's account or left in its file.
    int crossRequests = 0, crossUploads = 0;
    const auto accountOf = [&](const std::string &userId) {
        for (int a = 0; a < 2; ++a)
            if (accounts[a].userId.toStdString() == userId)
                return a;
        return -1;
    };
    for (const standin::LoggedRequest &r : server.requests) {
        const int a = accountOf(r.userId);
        if (a < 0)
            continue;
        for (const std::string &pharmacy : r.pharmacies)
            if (pharmacy == accounts[1 - a].pharmacy.toStdString() && ++crossRequests <= 20)
                mismatches << QString::fromStdString("a request with the credentials of " + accounts[a].email + " for the pharmacy of " +
                                                     accounts[1 - a].email + ": " + r.method + " " + r.path);
    }
    for (const standin::UploadedRow &u : server.uploads) {
        const int a = accountOf(u.userId);
        if (a < 0)
            continue;
        const std::string foreign = accounts[1 - a].pharmacy.toStdString();
        if ((u.organizationId == foreign || u.rowOrganizationId == foreign) && ++crossUploads <= 20)
            mismatches << QString::fromStdString("a row of the pharmacy of " + accounts[1 - a].email + " uploaded under " +
                                                 accounts[a].email + ": " + u.table + " " + u.id);
    }
    mismatches << tally.leaks;
    mismatches << arrivals;
    // Every life's own first sync completed (but those the run cut off in a first download).
    const int lives = tally.lives[accounts[0].email] + tally.lives[accounts[1].email];
    if (tally.firstSyncs + tally.cutInFirstDownload < lives)
        mismatches << QStringLiteral("first syncs completed in %1 of %2 lives (%3 cut off in a first download)")
                          .arg(tally.firstSyncs)
                          .arg(lives)
                          .arg(tally.cutInFirstDownload);

    // The run did a day's work for its minutes.
    int kills = 0, faults = 0;
    for (const auto &[kind, n] : tally.kills)
        kills += n;
    for (const auto &[kind, n] : tally.faults)
        faults += n;
    const auto floorOf = [&](double perMinute) { return static_cast<int>(perMinute * minutes); };
    const auto atLeast = [&](const char *what, long long n, long long floor) {
        if (n < floor)
            mismatches << QStringLiteral("%1: %2, below the floor of %3 for %4 minutes").arg(what).arg(n).arg(floor).arg(minutes);
    };
    atLeast("operations attempted", journal.order.size(), floorOf(kAttemptsPerMinute));
    atLeast("operations saved", journal.saved.size(), floorOf(kSavesPerMinute));
    // Every kind on its own: attempted and saved often enough, and failing as expected no more than its
    // share allows.
    std::map<std::string, std::array<int, 2>> savedAndExpected; // saved, expected failures
    for (const QString &id : journal.order) {
        std::array<int, 2> &k = savedAndExpected[journal.kindOf.value(id).toStdString()];
        k[0] += journal.saved.contains(id);
        k[1] += journal.failures.contains(id) && expectedFailure(journal.failures.value(id));
    }
    for (const KindFloor &f : kKindFloors) {
        const int attempted = byKind[f.kind][0];
        const std::string name(f.kind);
        const int floor = std::max(1, floorOf(f.attemptsPerMinute));
        atLeast((name + " attempted").c_str(), attempted, floor);
        atLeast((name + " saved").c_str(), savedAndExpected[f.kind][0], std::max(1, floor / 2));
        if (savedAndExpected[f.kind][1] > f.expectedFailureShare * attempted)
            mismatches << QStringLiteral("%1: %2 expected failures of %3 attempts, above the share of %4")
                              .arg(QString::fromStdString(name))
                              .arg(savedAndExpected[f.kind][1])
                              .arg(attempted)
                              .arg(f.expectedFailureShare);
    }
    atLeast("kills in a save", tally.kills["in a save"], 1);
    atLeast("kills in an upload", tally.kills["in an upload"], 1);

    std::printf("\nsoak: seed %u, %g minutes\n", seed, minutes);
    const auto row = [](const std::string &what, const QString &value) {
        std::printf("  %-50s %s\n", what.c_str(), value.toUtf8().constData());
    };
    row("operations attempted", QString::number(journal.order.size()) + QStringLiteral(" (floor %1)").arg(floorOf(kAttemptsPerMinute)));
    row("  saved (journal)", QString::number(journal.saved.size()) + QStringLiteral(" (floor %1)").arg(floorOf(kSavesPerMinute)));
    row("  failed with a message", QString::number(journal.failures.size()));
    row("  failed outside the expected failures", QString::number(unexpectedFailures));
    row("in the client's files", QString::number(savedLocally));
    row("in the server's store", QString::number(uploaded));
    for (const auto &[kind, n] : byKind)
        row("  " + kind + " (attempted/in file/on server)", QStringLiteral("%1 / %2 / %3").arg(n[0]).arg(n[1]).arg(n[2]));
    row("amounts held against the server's rows", QStringLiteral("%1, %2 differing").arg(amountsCompared).arg(amountsDiffering));
    row("lives", QString::number(lives));
    for (const Account &a : accounts)
        row("  as " + a.email, QString::number(tally.lives[a.email]));
    row("  sign-outs before the other's sign-in", QString::number(tally.switches));
    row("  first syncs completed", QStringLiteral("%1 (%2 cut off in a first download)").arg(tally.firstSyncs).arg(tally.cutInFirstDownload));
    row("  second account's lives after the first uploaded more",
        QStringLiteral("%1 (%2 given to the first instead)").arg(tally.secondAfterMore).arg(tally.secondHeldBack));
    row("  write checkpoints numbered (first / second)", QStringLiteral("%1 / %2").arg(writeCheckpoints(0)).arg(writeCheckpoints(1)));
    row("rows held at a life's end, looked for in the next life",
        QStringLiteral("%1, %2 missing").arg(tally.rowsArrivedChecked).arg(tally.rowsArrivedMissing));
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
    row("requests for the other's pharmacy", QString::number(crossRequests) + QStringLiteral(" of %1 logged").arg(server.requests.size()));
    row("rows uploaded under the other's account", QString::number(crossUploads) + QStringLiteral(" of %1 uploaded").arg(server.uploads.size()));
    row("other pharmacy's rows in a file", QString::number(tally.leaks.size()));
    for (int a = 0; a < 2; ++a) {
        row("upload queue at the end (" + accounts[a].email + ")", QString::number(local[a].value("pending_uploads", -1LL)));
        row("integrity_check (" + accounts[a].email + ")", QString::fromStdString(local[a].value("integrity", std::string())));
    }
    row("client failures", QString::number(tally.clientFailures.size()));
    row("mismatches", QString::number(mismatches.size()));
    std::fflush(stdout);
    for (const QString &m : mismatches)
        ADD_FAILURE() << m.toStdString();
    for (const QString &f : tally.clientFailures)
        ADD_FAILURE() << f.toStdString();
    int shown = 0;
    for (auto it = journal.failures.begin(); it != journal.failures.end() && ++shown <= 50; ++it)
        std::printf("  operation %s failed: %s\n", it.key().toUtf8().constData(), it.value().toUtf8().constData());
}
