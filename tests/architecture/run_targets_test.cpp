// scripts/run builds only what it starts: the program, the application library it loads and the
// stand-in server. The test reads the targets the script names and asks Ninja, in this build's own
// folder, for every file those targets are built from: no test or benchmark program may be among
// them, or a newcomer's first start would wait for the whole suite to compile.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {

QStringList targetsNamedBy(const QString &script)
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression assignment(QStringLiteral(R"re(KAVELO_BUILD_TARGETS="([^"]*)")re"));
    QStringList targets;
    for (auto it = assignment.globalMatch(text); it.hasNext();)
        targets += it.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    targets.removeDuplicates();
    return targets;
}

} // namespace

TEST(RunTargets, TheRunCommandBuildsTheProgramAndTheStandInButNoTestOrBenchmark)
{
    const QString script = QStringLiteral(KAVELO_SOURCE_DIR "/scripts/run");
    const QStringList targets = targetsNamedBy(script);
    ASSERT_TRUE(targets.contains(QStringLiteral("kavelo"))) << targets.join(' ').toStdString();
    ASSERT_TRUE(targets.contains(QStringLiteral("kavelo-standin"))) << targets.join(' ').toStdString();

    const QString buildDir = QDir(QStringLiteral(KAVELO_BIN_DIR "/..")).absolutePath();
    const QString ninja = QStandardPaths::findExecutable(QStringLiteral("ninja"));
    if (ninja.isEmpty() || !QFile::exists(buildDir + QStringLiteral("/build.ninja")))
        GTEST_SKIP() << "this build folder is not a Ninja build";

    QProcess process;
    process.setWorkingDirectory(buildDir);
    process.start(ninja, QStringList{QStringLiteral("-t"), QStringLiteral("inputs")} + targets);
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList inputs = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    EXPECT_TRUE(inputs.contains(QStringLiteral("bin/data/libapp.so")) || inputs.contains(QStringLiteral("bin/data/app.dll")))
        << "the program starts without its application library";
    static const QRegularExpression testOrBench(QStringLiteral(R"re((^|/)(test_\w+|bench_\w+|fuzz_\w+|libkavelo_test_support\.a)$)re"));
    for (const QString &input : inputs)
        EXPECT_FALSE(testOrBench.match(input).hasMatch()) << input.toStdString();
}
