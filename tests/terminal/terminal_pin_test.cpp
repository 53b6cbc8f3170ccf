/*
 * Checks PIN key derivation, the four-digit rule, stored-hash verification, the per-employee
 * lockout and verification away from the UI thread. Stored hashes are strings of four fields
 * joined by dollar signs, made by pinHash and read back by verifyTerminalPin. The lockout cases
 * pass their own clock values, so a minute of waiting costs no real time. The last case needs a
 * running event loop, because a ticker on the test's thread measures how long that thread is held
 * up.
 */
#include "services/terminal/terminal_pin.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "terminal_fixture.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace terminal_test;

TEST(TerminalPin, Pbkdf2HmacSha256TestVectors)
{
    // RFC 7914, section 11.
    EXPECT_EQ(pbkdf2HmacSha256(1, 64, "passwd", "salt").toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    EXPECT_EQ(pbkdf2HmacSha256(80000, 64, "Password", "NaCl").toHex(),
              QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
    EXPECT_THROW(pbkdf2HmacSha256(0, 32, "p", "s"), std::invalid_argument);
    // Key lengths that are not a multiple of the block: the first bytes of the longer key.
    EXPECT_EQ(pbkdf2HmacSha256(3, 16, "p", "s"), pbkdf2HmacSha256(3, 32, "p", "s").left(16));
    // SHA-256 gives 32 bytes a block, so 40 bytes take two blocks with the second cut to 8.
    EXPECT_EQ(pbkdf2HmacSha256(3, 40, "p", "s").size(), 40);
}

TEST(TerminalPin, PinRule)
{
    struct Case {
        QString pin;
        bool valid;
    };
    // Four characters are not enough: they must be ASCII digits. The Arabic-Indic digits catch a
    // check built on Unicode digit classes, and the trailing newline catches a pattern whose end
    // anchor accepts a final line break.
    const Case cases[] = {{"0427", true}, {"9999", true}, {"123", false}, {"12345", false}, {" 123", false},
                          {"12a4", false}, {QString::fromUtf8("١٢٣٤"), false}, {"", false}, {"1234\n", false}};
    for (const Case &c : cases)
        EXPECT_EQ(isValidTerminalPin(c.pin), c.valid) << c.pin.toStdString();
}

TEST(TerminalPin, VerificationOfStoredHashes)
{
    const QString good = pinHash("0427");
    EXPECT_TRUE(verifyTerminalPin("0427", good));
    EXPECT_FALSE(verifyTerminalPin("0428", good));
    EXPECT_TRUE(verifyTerminalPin("0427", pinHash("0427", 2, "s", 16)));
    EXPECT_TRUE(verifyTerminalPin("0427", pinHash("0427", 2, "s", 40)));
    // Four fields come out of the split, so each malformed string below spoils one of them, or the
    // field count, and leaves the rest valid. A rejection can then be traced to that one field.
    const QStringList parts = good.split('$');
    const QString malformed[] = {good + "$extra",
                                 "pbkdf2_sha1$" + parts[1] + "$" + parts[2] + "$" + parts[3],
                                 "pbkdf2_sha256$0$" + parts[2] + "$" + parts[3],
                                 "pbkdf2_sha256$x$" + parts[2] + "$" + parts[3],
                                 "pbkdf2_sha256$" + parts[1] + "$" + parts[2] + "$",
                                 "pbkdf2_sha256$" + parts[1] + "$%%%$" + parts[3],
                                 "",
                                 "garbage"};
    for (const QString &hash : malformed)
        EXPECT_FALSE(verifyTerminalPin("0427", hash)) << hash.toStdString();
}

TEST(TerminalPin, LockoutCountsPerEmployeeAndExpires)
{
    PinLockout lockout;
    const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // The return value is the number of tries left: 4, 3, 2, 1, and the fifth failure below gives
    // 0 and starts the lock.
    for (int expected : {4, 3, 2, 1})
        EXPECT_EQ(lockout.recordFailure("e1", t0), expected);
    EXPECT_FALSE(lockout.remaining("e1", t0));
    EXPECT_EQ(lockout.recordFailure("e2", t0), 4); // another employee is not affected
    EXPECT_EQ(lockout.recordFailure("e1", t0), 0);
    EXPECT_EQ(lockout.remaining("e1", t0), std::chrono::milliseconds(60000));
    EXPECT_EQ(lockout.remaining("e1", t0.addMSecs(59500)), std::chrono::milliseconds(500));
    EXPECT_FALSE(lockout.remaining("e1", t0.addSecs(60)));
    // Once the 60 seconds are over the count starts afresh, so this failure gives 4 again.
    EXPECT_EQ(lockout.recordFailure("e1", t0.addSecs(61)), 4);
    lockout.recordFailure("e1", t0);
    // Without the reset the next failure would be the third of its run and give 2; with it the run
    // starts over at 4.
    lockout.reset("e1");
    EXPECT_EQ(lockout.recordFailure("e1", t0), 4);
}

TEST(TerminalPin, VerificationAtServerCostStaysOffTheUiThread)
{
    const QString hash = pinHash("0427", 600000);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    sinceTick.start();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // restart() returns the milliseconds since the last tick and starts counting again, so the
        // largest value is the longest time the event loop stood still.
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    ticker.start();
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(awaitTask(verifyTerminalPinOffThread("0427", hash)));
    EXPECT_FALSE(awaitTask(verifyTerminalPinOffThread("0428", hash)));
    // The ticker kept turning while each hash was computed: on the UI thread, one gap would have lasted a
    // whole verification, half of the time taken. The machine's speed and load change both alike.
    EXPECT_LT(longestGap * 3, took.elapsed());
}
