#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

// Runs the event loop until cond holds or the time passes, then asserts it in GoogleTest
// (QTRY_* report to QtTest, which a GoogleTest case never sees).
#define ASSERT_EVENTUALLY_WITHIN(cond, ms)                                                       \
    do {                                                                                         \
        QDeadlineTimer deadline_(ms);                                                            \
        while (!(cond) && !deadline_.hasExpired()) {                                             \
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);                          \
            QTest::qWait(5);                                                                     \
        }                                                                                        \
        ASSERT_TRUE(cond) << "never became true: " #cond;                                        \
    } while (false)

#define ASSERT_EVENTUALLY(cond) ASSERT_EVENTUALLY_WITHIN(cond, 5000)
