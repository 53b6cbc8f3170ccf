// The notification pages of the settings: the user's notification switches read by loadForOrg among
// 100,000 preference rows of other users (beside the same query by hand on the same file), and the
// staff notice page with 50 pharmacies to send to and 500 notices sent, its lists handed over at once
// (the server's answers are not timed here): the page opened and painted with its targets, the
// "Selected pharmacies" mode painted with 50 rows, the "Sent" tab's first notices painted and all
// 500 laid out and painted, and the longest UI stall of each; the first page of the process apart.
#include "bench_database.h"
#include "bench_report.h"
#include "bench_shell.h"
#include "ui_stall.h"

#include "core/constants/notification_groups.h"
#include "core/session/session_context.h"
#include "services/notifications/notification_preferences_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/settings/screens/send_staff_notification_screen.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <vector>

namespace {
// Other users are numbered from u2 upwards, so u1 belongs to the signed-in user alone. Rows of
// org-1, by contrast, exist for other users too, so filtering by pharmacy does not single out the
// user's switches.
const QString kUser = QStringLiteral("u1");
const QString kOrg = QStringLiteral("org-1");

// The second size is the one for a quick run. Seeding, the waits on the page and the labels all
// call these functions, so a changed size stays the same in all three.
int otherRows() { return benchSize(100000, 2000); }
int targetCount() { return benchSize(50, 10); }
int historyCount() { return benchSize(500, 50); }

// Other users' switches over 50 pharmacies (a ninth without one), and the user's own: every group
// off in two other pharmacies, half of them in this one and the pharmacy-free ones without one.
void seed()
{
    const QString stamp = QStringLiteral("2026-01-01T00:00:00.000");
    QStringList groups;
    for (const NotificationGroup &g : switchableNotificationGroups())
        groups << g.key;
    // The lambda refers to locals of seed(), which is sound because waitFor does not return until
    // the write has finished.
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
        c.setCapture(false);
        // One transaction around the whole insert; without it SQLite would commit each row on its
        // own.
        c.exec(QStringLiteral("BEGIN"));
        QList<QVariantList> rows;
        rows.reserve(otherRows());
        for (int i = 0; i < otherRows(); ++i) {
            // A multiple of nine gets no pharmacy: i = 9 is stored with NULL, i = 10 with org-11,
            // and i = 50 with org-1 for user u52.
            const QVariant org = i % 9 == 0 ? QVariant() : QVariant(QStringLiteral("org-%1").arg(1 + i % 50));
            // Users run from u2 to u5001, so 100,000 rows give each of them 20. The remainder by
            // groups.size() needs at least one switchable group.
            rows << QVariantList{QStringLiteral("np%1").arg(i), QStringLiteral("u%1").arg(2 + i % 5000), org, groups.at(i % groups.size()),
                                 i % 2, stamp, stamp};
        }
        int k = 0;
        for (const QString &g : groups) {
            // These rows are off and belong to the same user, so a read that ignored the pharmacy
            // would pick them up and change the count of groups off.
            for (const char *org : {"org-7", "org-8"})
                rows << QVariantList{QStringLiteral("own%1").arg(k++), kUser, QString::fromLatin1(org), g, 0, stamp, stamp};
            const QVariant org = organizationFreeGroups().contains(g) ? QVariant() : QVariant(kOrg);
            // A braced list is evaluated left to right, so k % 2 sees k already raised by the id.
            // The first group takes own0 to own2 and reads k = 3, which is on; the second takes
            // own3 to own5 and reads k = 6, which is off. With three rows per group the switches
            // alternate, starting with on.
            rows << QVariantList{QStringLiteral("own%1").arg(k++), kUser, org, g, k % 2, stamp, stamp};
        }
        c.executeMany(QStringLiteral("INSERT INTO notification_preferences (id, user_id, organization_id, group_key, enabled, created_at, "
                                     "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      rows);
        c.exec(QStringLiteral("COMMIT"));
        // Capture comes back only after the commit, so the seeded rows are written entirely
        // without it.
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

QString prefsSize() { return QStringLiteral("%L1 preference rows of other users").arg(otherRows()); }

void preferenceFigures()
{
    NotificationPreferencesService service;
    int off = 0;
    timeFigure(QStringLiteral("loadForOrg"), prefsSize(), benchRuns(100), [&](int) {
        // Reset on each run, so the number printed at the end is the count of a single run and not
        // the sum over all of them.
        off = 0;
        for (const auto &s : wait(service.loadForOrg(kOrg)))
            off += s.second ? 0 : 1;
    }, 10, QStringLiteral("raw: the user's switch rows of the pharmacy"));
    // This name is the same text that the loadForOrg figure gives as its last argument; change
    // both together.
    timeFigure(QStringLiteral("raw: the user's switch rows of the pharmacy"), prefsSize(), benchRuns(100), [&](int) {
        const syncdb::Rows rows = wait(PowerSyncManager::db().getAll(
            QStringLiteral("SELECT group_key, organization_id, enabled FROM notification_preferences WHERE user_id = ? "
                           "AND (organization_id IS NULL OR organization_id = ?)"),
            {kUser, kOrg}));
        // Nothing else reads the rows, so this keeps the compiler from treating the result as
        // unused.
        benchmark::DoNotOptimize(rows);
    });
    std::fprintf(stderr, "  (%d groups off)\n", off);
}

QList<StaffNotificationTarget> targets()
{
    QList<StaffNotificationTarget> list;
    for (int i = 0; i < targetCount(); ++i) {
        StaffNotificationTarget t;
        t.id = QStringLiteral("org-%1").arg(i + 1);
        t.name = QStringLiteral("صيدلية الفرع رقم %1").arg(i + 1);
        // Pharmacy i has 5 + i % 20 staff, numbered on from i * 7, so neighbours can share people:
        // i = 3 holds staff-21 to staff-28 and i = 4 starts at staff-28. Adding up the counts of
        // several pharmacies therefore gives more than the number of different recipients.
        for (int p = 0; p < 5 + i % 20; ++p)
            t.recipientIds.insert(QStringLiteral("staff-%1").arg((i * 7 + p) % 400));
        t.recipientsCount = int(t.recipientIds.size());
        list << t;
    }
    return list;
}

QList<StaffNotificationHistoryItem> history()
{
    QList<StaffNotificationHistoryItem> list;
    const QDateTime start(QDate(2026, 12, 28), QTime(18, 0), Qt::UTC);
    for (int i = 0; i < historyCount(); ++i) {
        StaffNotificationHistoryItem h;
        h.id = QStringLiteral("sn-%1").arg(i);
        h.title = QStringLiteral("اجتماع الموظفين %1").arg(i);
        // Two bodies in three are Arabic and the third is a longer English one, so the cards lay
        // out text in both directions.
        h.body = i % 3 ? QStringLiteral("يرجى الحضور غداً الساعة التاسعة صباحاً لمراجعة جرد المخزون وتوزيع المناوبات.")
                       : QStringLiteral("Reminder: the cold chain log must be filled in before the end of every shift, please check the fridge.");
        h.recipientsCount = 4 + i % 30;
        // The differing remainders keep the two names apart for all 500 notices: i = 49 gives 50
        // and 2, i = 50 gives 1 and 3.
        h.organizations = {QStringLiteral("صيدلية الفرع رقم %1").arg(1 + i % 50), QStringLiteral("صيدلية الفرع رقم %1").arg(2 + i % 49)};
        // Notices run from newest to oldest, one hour apart; the 500th falls on 7 December at
        // 23:00 UTC.
        h.sentAt = start.addSecs(-3600LL * i);
        list << h;
    }
    return list;
}

void staffPageFigures()
{
    const QList<StaffNotificationTarget> t = targets();
    const QList<StaffNotificationHistoryItem> h = history();
    // The list is held by the closure and not by the coroutine's frame, so the closure must
    // outlive every call made through it.
    const SendStaffNotificationScreen::FetchTargets fetchTargets = [t]() -> QCoro::Task<std::optional<QList<StaffNotificationTarget>>> {
        co_return t;
    };
    const SendStaffNotificationScreen::FetchHistory fetchHistory = [h]() -> QCoro::Task<std::optional<QList<StaffNotificationHistoryItem>>> {
        co_return h;
    };
    // Nothing below starts a send; the page only needs a sender to be built, and this one would
    // answer with a failure.
    const SendStaffNotificationScreen::Send send = [](QString, QString, QStringList) -> QCoro::Task<StaffNotificationSendResult> {
        co_return StaffNotificationSendResult::failure(QStringLiteral("network"));
    };
    const QString size = QStringLiteral("%1 pharmacies, %2 sent notices").arg(targetCount()).arg(historyCount());
    const int runs = benchRuns(10);
    std::vector<double> opened, chosen, firstSent, allSent;
    // Run 0 is the first page of the process (fonts, icons and the shell's controllers made on first
    // use): its opening is reported apart, and the figures are of the runs after it.
    qint64 openStall = 0, sentStall = 0, coldStall = 0;
    double coldOpen = 0;
    // The bound is inclusive: 10 runs open 11 pages, and the first supplies only the two cold
    // figures.
    for (int k = 0; k <= runs; ++k) {
        QWidget window;
        window.resize(1280, 800);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // Shown before the clock starts, so creating the window itself is not part of the opening
        // time.
        window.show();
        UiStallProbe probe;
        probe.start();
        QElapsedTimer clock;
        clock.start();
        auto *page = new SendStaffNotificationScreen(false, fetchTargets, send, fetchHistory, &window);
        column->addWidget(page);
        runEventsUntil([&] { return page->targets().has_value(); });
        // repaint() paints before it returns, whereas update() would only schedule it and leave
        // the painting out of the measured time.
        window.repaint();
        opened.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        page->setSelection(page->selection().withAll(false));
        window.repaint();
        chosen.push_back(clock.nsecsElapsed() / 1e6);
        // The probe has run since before the page was built, so the opening stall also covers the
        // switch to selected pharmacies.
        probe.stop();
        if (k == 0) {
            // The cold values have to be taken before the vectors are cleared.
            coldOpen = opened.back();
            coldStall = probe.longestStallMs();
            opened.clear();
            chosen.clear();
        } else {
            openStall = std::max(openStall, probe.longestStallMs());
        }

        // Found by object name, as the cards are below, so both strings must match the names set
        // by the page.
        QWidget *sent = page->findChild<QWidget *>(QStringLiteral("staff_notif_sent"));
        const auto cards = [&] { return int(sent->findChildren<QWidget *>(QStringLiteral("staff_notif_history_card")).size()); };
        probe.start();
        clock.restart();
        page->_openTab(1);
        runEventsUntil([&] { return page->history().has_value() && cards() > 0; });
        window.repaint();
        firstSent.push_back(clock.nsecsElapsed() / 1e6);
        runEventsUntil([&] { return cards() >= historyCount(); });
        window.repaint();
        // The clock was not restarted after the first notices, so this time counts from opening
        // the tab and includes firstSent.
        allSent.push_back(clock.nsecsElapsed() / 1e6);
        probe.stop();
        if (k == runs)
            benchCheckCount(QStringLiteral("notices laid out on the \"Sent\" tab"), cards(), historyCount());
        if (k == 0) {
            firstSent.clear();
            allSent.clear();
        } else {
            sentStall = std::max(sentStall, probe.longestStallMs());
        }
    }
    reportFigure(figureOf(QStringLiteral("staff page: first page of the process opened and painted"), size, {coldOpen}));
    // The cast is spelled out because a braced list of doubles rejects the narrowing from qint64.
    reportFigure(figureOf(QStringLiteral("staff page: longest UI stall of the first opening"), size, {double(coldStall)}));
    reportFigure(figureOf(QStringLiteral("staff page: opened with its targets and painted"), size, opened, 150));
    reportFigure(figureOf(QStringLiteral("staff page: \"Selected pharmacies\" painted with every row"), size, chosen, 50));
    reportFigure(figureOf(QStringLiteral("staff page: longest UI stall of opening"), size, {double(openStall)}, 50));
    reportFigure(figureOf(QStringLiteral("staff page: \"Sent\" tab's first notices painted"), size, firstSent, 150));
    reportFigure(figureOf(QStringLiteral("staff page: \"Sent\" tab with every notice laid out and painted"), size, allSent));
    reportFigure(figureOf(QStringLiteral("staff page: longest UI stall of the \"Sent\" tab"), size, {double(sentStall)}, 50));
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the directory is removed only after the application
    // and the shell are gone.
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    BenchShellRegistry shell;
    // loadForOrg is passed a pharmacy but no user, so the user signed in here has to be the one
    // the switches were seeded for.
    signInBenchManager(kOrg, kUser, false);
    // Set before any page is built, so that every run, the cold one included, gets the same
    // layout.
    SettingsPageFrame::desktopForTests() = true;
    seedTimed(seed);
    preferenceFigures();
    staffPageFigures();
    // Waited for here so that the reset is complete before home's destructor deletes the
    // directory.
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
