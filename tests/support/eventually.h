#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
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

// When the running case has to be done: a little before its test time-out, from the start of the case
// (the tests' main sets it as each case starts). A wait gives up by then at the latest, so that a case
// whose waits add up to more than its time-out fails at the wait that did not end, with its condition,
// instead of being stopped without a word.
inline QDeadlineTimer &kaveloCaseDeadline()
{
    static QDeadlineTimer deadline(QDeadlineTimer::Forever);
    return deadline;
}

// A wait of ms (times the scale), cut to what is left of the case.
inline QDeadlineTimer kaveloWaitDeadline(qint64 ms)
{
    return std::min(QDeadlineTimer(ms * kaveloTimeScale()), kaveloCaseDeadline());
}

// Runs the event loop until cond holds or the time passes, then asserts it in GoogleTest
// (QTRY_* report to QtTest, which a GoogleTest case never sees).
#define ASSERT_EVENTUALLY_WITHIN(cond, ms)                                                       \
    do {                                                                                         \
        const QDeadlineTimer deadline_ = kaveloWaitDeadline(ms);                                 \
        while (!(cond) && !deadline_.hasExpired()) {                                             \
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);                          \
            QTest::qWait(5);                                                                     \
        }                                                                                        \
        ASSERT_TRUE(cond) << "never became true: " #cond;                                        \
    } while (false)

// Generous: it only bounds a wait that fails, and CI machines may be busy.
#define ASSERT_EVENTUALLY(cond) ASSERT_EVENTUALLY_WITHIN(cond, 15000)

// The same wait for helpers that give a value, where ASSERT_* cannot stand: runs the event loop until
// cond() holds (true) or the generous time passes (false).
template <typename Condition>
bool eventually(Condition cond)
{
    return QTest::qWaitFor(cond, int(kaveloWaitDeadline(15000).remainingTime()));
}
