#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

// Waits in tests are multiplied by KAVELO_TIME_SCALE (the sanitizer build runs several times slower).
inline int kaveloTimeScale()
{
    static const int scale = [] {
        const char *text = std::getenv("KAVELO_TIME_SCALE");
        const int n = text ? std::atoi(text) : 1;
        return n > 0 ? n : 1;
    }();
    return scale;
}

// Runs the event loop until cond holds or the time passes, then asserts it in GoogleTest
// (QTRY_* report to QtTest, which a GoogleTest case never sees).
#define ASSERT_EVENTUALLY_WITHIN(cond, ms)                                                       \
    do {                                                                                         \
        QDeadlineTimer deadline_(qint64(ms) * kaveloTimeScale());                                                            \
        while (!(cond) && !deadline_.hasExpired()) {                                             \
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);                          \
            QTest::qWait(5);                                                                     \
        }                                                                                        \
        ASSERT_TRUE(cond) << "never became true: " #cond;                                        \
    } while (false)

// Generous: it only bounds a wait that fails, and CI machines may be busy.
#define ASSERT_EVENTUALLY(cond) ASSERT_EVENTUALLY_WITHIN(cond, 15000)
