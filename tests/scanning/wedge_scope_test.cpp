/*
 * Sends fast key bursts to a window and checks whether a barcode scope collects them as a code or
 * lets them reach the focused field. Each scope appends its codes to its own list, so a test can
 * tell which page received a scan and that the others did not. The outcome depends on which page
 * or modal layer is on top, whether the scope is enabled and how quickly the keys follow each
 * other. Tests must set the current page and the focus before they send keys.
 */
#include "core/utils/clock.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/modal_layer.h"
#include "scanning_support.h"
#include "support/eventually.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

// Two scoped pages on a stack (the top one current) in a window; keys go through the window like
// those of a USB scanner, all at one instant (a burst).
class WedgeScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed time keeps the gap between keys at zero however slowly the test runs. TearDown
        // removes it again because the setting outlives the fixture.
        Clock::setNowForTesting([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0)); });
        auto *layout = new QVBoxLayout(&window);
        stack = new QStackedWidget(&window);
        layout->addWidget(stack);
        for (int i = 0; i < 2; ++i) {
            auto *page = new QWidget;
            auto *pageLayout = new QVBoxLayout(page);
            fields[i] = new QLineEdit(page);
            pageLayout->addWidget(fields[i]);
            // The index is captured by value, so each scope keeps writing to its own list after
            // the loop ends.
            scopes[i] = new BarcodeWedgeScope(page, [this, i](const QString &code) { codes[i] << code; });
            stack->addWidget(scopes[i]);
        }
        stack->setCurrentIndex(1);
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        fields[1]->setFocus();
    }
    void TearDown() override { Clock::setNowForTesting(nullptr); }

    void burst(const QString &code)
    {
        sendBurst(window.windowHandle(), code);
    }

    QWidget window;
    QStackedWidget *stack = nullptr;
    QLineEdit *fields[2] = {};
    BarcodeWedgeScope *scopes[2] = {};
    QStringList codes[2];
};

} // namespace

TEST_F(WedgeScopeTest, OnlyTheTopScreenGetsTheCodeAndItsFocusedFieldIsUntouched)
{
    fields[1]->setText(QStringLiteral("para"));
    burst(QStringLiteral("6291041500213"));
    EXPECT_EQ(codes[1], QStringList{QStringLiteral("6291041500213")});
    EXPECT_TRUE(codes[0].isEmpty());
    EXPECT_EQ(fields[1]->text(), QStringLiteral("para"));

    stack->setCurrentIndex(0);
    fields[0]->setFocus();
    burst(QStringLiteral("4006381333931"));
    EXPECT_EQ(codes[0], QStringList{QStringLiteral("4006381333931")});
    // Still 1 from the first burst: the page that left the top got nothing from the second.
    EXPECT_EQ(codes[1].size(), 1);
}

TEST_F(WedgeScopeTest, ADialogOnTopTakesTheKeysItself)
{
    auto *card = new QLineEdit;
    std::optional<QVariant> closed;
    QCoro::connect(ModalLayer::open(&window, card, {}), &window, [&](QVariant v) { closed = v; });
    ASSERT_EVENTUALLY(QApplication::focusWidget() == card);
    burst(QStringLiteral("12345678"));
    EXPECT_TRUE(codes[0].isEmpty());
    EXPECT_TRUE(codes[1].isEmpty());
    EXPECT_EQ(card->text(), QStringLiteral("12345678"));
    ModalLayer::close(card);
    ASSERT_EVENTUALLY(closed.has_value());

    // A scope inside the top layer is live, the page under it is not.
    QStringList inDialog;
    auto *dialogField = new QLineEdit;
    auto *scoped = new BarcodeWedgeScope(dialogField, [&](const QString &c) { inDialog << c; });
    // Without this reset the last wait would pass at once on the value left by the first dialog.
    closed.reset();
    QCoro::connect(ModalLayer::open(&window, scoped, {}), &window, [&](QVariant v) { closed = v; });
    dialogField->setFocus();
    ASSERT_EVENTUALLY(QApplication::focusWidget() == dialogField);
    burst(QStringLiteral("87654321"));
    EXPECT_EQ(inDialog, QStringList{QStringLiteral("87654321")});
    EXPECT_TRUE(codes[1].isEmpty());
    EXPECT_TRUE(dialogField->text().isEmpty());
    // The field sits inside the scope that was opened, so closing works from a nested widget as
    // well as from the opened one.
    ModalLayer::close(dialogField);
    ASSERT_EVENTUALLY(closed.has_value());
}

TEST_F(WedgeScopeTest, ADisabledScopeLetsTheKeysTypeIntoTheField)
{
    scopes[1]->setScanEnabled(false);
    burst(QStringLiteral("555666"));
    EXPECT_TRUE(codes[1].isEmpty());
    EXPECT_EQ(fields[1]->text(), QStringLiteral("555666"));
}

TEST_F(WedgeScopeTest, SlowTypingIsNotAScanAndAGoneScopeSeesNoKeys)
{
    qint64 us = 0;
    // This clock counts in microseconds. The letters arrive at 200000, 400000 and 600000, and
    // Enter also at 600000, so a quick Enter alone must not turn slow typing into a scan.
    scopes[1]->setWedgeClockForTesting([&us] { return us; });
    for (QChar c : QStringLiteral("abc")) {
        us += 200'000; // a person types, 200 ms apart
        QTest::keyClick(window.windowHandle(), c.toLatin1());
    }
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(codes[1].isEmpty());
    EXPECT_EQ(fields[1]->text(), QStringLiteral("abc"));

    // Deleting the current page takes it out of the stack, which leaves the first scope as the
    // sole page. The burst must reach it without touching the deleted one.
    delete scopes[1];
    fields[0]->setFocus();
    stack->setCurrentIndex(0);
    burst(QStringLiteral("777888"));
    EXPECT_EQ(codes[0], QStringList{QStringLiteral("777888")});
}
