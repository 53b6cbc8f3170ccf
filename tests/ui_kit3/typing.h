#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types text one character at a time (QTest::keyClicks aborts on Arabic).
inline void typeOneByOne(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
