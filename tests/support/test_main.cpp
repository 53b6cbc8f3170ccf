// The main of every test executable: the offscreen platform unless one is set, one QApplication,
// the deadline of each case's waits, then GoogleTest.
#include <QApplication>
#include <QLocale>

#include "support/eventually.h"

#include <gtest/gtest.h>

namespace {

// Each case's waits end a quarter of a minute before its time-out, leaving its TearDown the time to run.
class CaseDeadline : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        kaveloCaseDeadline() = QDeadlineTimer(qint64(KAVELO_TEST_TIMEOUT_S - 15) * 1000);
    }
    void OnTestEnd(const ::testing::TestInfo &) override { kaveloCaseDeadline() = QDeadlineTimer(QDeadlineTimer::Forever); }
};

// What a case destroyed at its end (its screens, controllers, bars) ends on the event loop's next turns:
// deferred deletions, and the waits that end when their owner goes. They run before the next case
// starts, and after the last case before the process ends, so that no coroutine is left suspended.
class CaseEndings : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseDeadline);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseEndings);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavelo"));
    QApplication::setOrganizationName(QStringLiteral("Kavelo"));
    return RUN_ALL_TESTS();
}
