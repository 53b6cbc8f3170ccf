#pragma once

// Runs this test program again in a child process with one (disabled) test of it, which writes and
// prints "committed N" after each commit, until it has reported the given number of commits; then
// kills it with SIGKILL, most often in the middle of a transaction. What a crash test needs to see
// that a killed writer leaves only whole transactions.

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

struct KilledChild {
    int reported = 0;  // the highest commit the child reported before it was killed
    QByteArray output; // what it printed
    bool started = false;
};

inline KilledChild runChildUntilKilled(const QString &test, const QMap<QString, QString> &environment, int commits)
{
    KilledChild result;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_also_run_disabled_tests", "--gtest_filter=" + test});
    result.started = child.waitForStarted(10000);
    if (!result.started)
        return result;
    const QRegularExpression line("committed (\\d+)\n");
    while (result.reported < commits && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        result.output += child.readAllStandardOutput();
        auto it = line.globalMatch(QString::fromUtf8(result.output));
        while (it.hasNext())
            result.reported = std::max(result.reported, it.next().captured(1).toInt());
    }
    child.kill();
    child.waitForFinished(10000);
    return result;
}
