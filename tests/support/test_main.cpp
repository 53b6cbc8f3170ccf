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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseDeadline);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavelo"));
    QApplication::setOrganizationName(QStringLiteral("Kavelo"));
    return RUN_ALL_TESTS();
}
