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

// Types text a key a character, a character outside the basic plane (an emoji) as one key.
inline void typeKeys(QWidget *w, const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const int n = text.at(i).isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}
