// A GoogleTest case waits and checks with GoogleTest's own macros. Qt Test's QTRY_*, QVERIFY and
// QCOMPARE report to a Qt Test run that a GoogleTest case never has: on a failure they only return
// from the function, and the case passes with the rest of its checks unread.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

TEST(TestWaits, NoTestChecksWithQtTestMacrosThatAGoogleTestCaseNeverSees)
{
    static const QRegularExpression qtTestCheck(QStringLiteral(R"re(\b(QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*|QFAIL)\s*\()re"));
    static const QRegularExpression lineComment(QStringLiteral("//.*$"));
    const QString root = QStringLiteral(KAVELO_SOURCE_DIR "/tests");
    int files = 0;
    QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("/test_waits_test.cpp")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = qtTestCheck.match(QString(lines.at(i)).remove(lineComment));
            if (m.hasMatch())
                ADD_FAILURE() << QDir(root).relativeFilePath(path).toStdString() << ":" << i + 1 << ": "
                              << m.captured(1).toStdString()
                              << " in a GoogleTest case; use ASSERT_EVENTUALLY or a GoogleTest check (support/eventually.h)";
        }
    }
    EXPECT_GT(files, 0);
}
