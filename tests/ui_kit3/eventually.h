#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

// Runs the event loop until cond holds or five seconds pass, then asserts it in GoogleTest
// (QTRY_* report to QtTest, which a GoogleTest case never sees).
#define ASSERT_EVENTUALLY(cond)                                                                  \
    do {                                                                                         \
        QDeadlineTimer deadline_(5000);                                                          \
        while (!(cond) && !deadline_.hasExpired()) {                                             \
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);                          \
            QTest::qWait(5);                                                                     \
        }                                                                                        \
        ASSERT_TRUE(cond) << "never became true: " #cond; \
    } while (false)
