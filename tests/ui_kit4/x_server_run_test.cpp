// A case run on Xvfb fails where the run on the X server proves nothing: a child that ran no case,
// and a machine without Xvfb where the run requires it.
#include "support/x_server.h"

#include <QTemporaryDir>

#include <gtest/gtest-spi.h>

namespace {

// An environment variable set for the life of the object, then put back.
struct EnvironmentScope {
    EnvironmentScope(const char *name, const QByteArray &value) : name(name), had(qEnvironmentVariableIsSet(name)), before(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        if (had)
            qputenv(name, before);
        else
            qunsetenv(name);
    }
    const char *name;
    bool had;
    QByteArray before;
};

void runOnXvfbWithoutIt()
{
    KAVELO_RUN_CHILD_ON_XVFB("KAVELO_NO_SUCH_CHILD", "NoSuchSuite.NoSuchCase", QSize(320, 240), 60'000);
}

} // namespace

TEST(RunChildOnXvfb, AChildWhoseFilterMatchesNoCaseFails)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() && qEnvironmentVariableIsEmpty("KAVELO_REQUIRE_XVFB"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    EXPECT_NONFATAL_FAILURE(xserver::runChildOnXvfb("KAVELO_NO_SUCH_CHILD", "NoSuchSuite.NoSuchCase", QSize(320, 240), 60'000),
                            "the child on Xvfb ran no case");
}

TEST(RunChildOnXvfb, AMissingXvfbFailsWhereTheRunRequiresIt)
{
    QTemporaryDir nothing;
    const EnvironmentScope path("PATH", nothing.path().toUtf8());
    const EnvironmentScope required("KAVELO_REQUIRE_XVFB", "1");
    ASSERT_TRUE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty());
    EXPECT_FATAL_FAILURE(runOnXvfbWithoutIt(), "Xvfb is not installed, and this run requires it");
}
