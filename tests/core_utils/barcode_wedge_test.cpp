#include "qt_printers.h"
#include "core/utils/barcode_wedge.h"
#include "support/eventually.h"
#include "core/utils/clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A wedge on a fake clock, with a focused line edit that receives every key the wedge passes on.
class WedgeRig {
public:
    WedgeRig()
        : wedge([this](const QString &code) { codes << code; }, [this] { guard.snapshot(); ++burstStarts; },
                [this] { return nowUs; })
    {
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        window.show();
        field->setFocus();
        QApplication::setActiveWindow(&window);
    }

    // Key-down (and key-up) of one character at the given time in ms; returns whether the down was consumed.
    bool press(int atMs, int key, const QString &text = QString(), bool release = false)
    {
        nowUs = qint64(atMs) * 1000;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        const bool consumed = wedge.handleKey(down);
        if (!consumed)
            QApplication::sendEvent(field, &down);
        if (release) {
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            lastReleaseConsumed = wedge.handleKey(up);
        }
        return consumed;
    }
    bool typeChar(int atMs, QChar c) { return press(atMs, c.toUpper().unicode(), QString(c)); }

    QWidget window;
    QLineEdit *field = nullptr;
    FocusedFieldGuard guard;
    QStringList codes;
    int burstStarts = 0;
    qint64 nowUs = 0;
    bool lastReleaseConsumed = false;
    BarcodeWedge wedge;
};

} // namespace

TEST(BarcodeWedge, FastBurstIsACodeAndTheGuardUndoesItsFirstKeys)
{
    WedgeRig rig;
    rig.field->setText(QStringLiteral("qty"));
    rig.field->setCursorPosition(3);
    EXPECT_FALSE(rig.typeChar(0, 'A'));
    EXPECT_FALSE(rig.typeChar(10, 'B'));
    EXPECT_EQ(rig.field->text(), QStringLiteral("qtyAB"));
    EXPECT_TRUE(rig.typeChar(20, 'C'));
    EXPECT_TRUE(rig.press(30, Qt::Key_Return));
    EXPECT_EQ(rig.codes, QStringList{QStringLiteral("ABC")});
    EXPECT_EQ(rig.burstStarts, 1);
    rig.guard.restore();
    EXPECT_EQ(rig.field->text(), QStringLiteral("qty"));
    EXPECT_EQ(rig.field->cursorPosition(), 3);
}

TEST(BarcodeWedge, ShortRunsAndSlowTypingPassOn)
{
    WedgeRig rig;
    EXPECT_FALSE(rig.typeChar(0, 'A'));
    EXPECT_FALSE(rig.typeChar(5, 'B'));
    EXPECT_FALSE(rig.press(10, Qt::Key_Enter));
    EXPECT_FALSE(rig.wedge.inBurst());
    EXPECT_TRUE(rig.codes.isEmpty());

    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(rig.typeChar(1000 + i * 100, QChar('a' + i)));
    EXPECT_FALSE(rig.press(1600, Qt::Key_Return));
    EXPECT_TRUE(rig.codes.isEmpty());
    EXPECT_EQ(rig.field->text(), QStringLiteral("ABabcdef"));
}

// A person's keys, at a pace, reach the wedge either as they were typed or all at once after a busy
// moment of the program (their platform times still apart): none is lost, none becomes a code.
TEST(BarcodeWedge, TypedKeysAreNeverLostWhateverThePaceOrTheDelivery)
{
    const QString typed = QStringLiteral("Amoxicillin ");
    struct Case {
        int paceMs;
        bool stamped; // the events carry the platform's time and arrive together
    };
    for (const Case c : {Case{30, false}, Case{60, false}, Case{100, false}, Case{30, true}, Case{60, true}, Case{100, true},
                         Case{150, true}}) {
        SCOPED_TRACE(testing::Message() << c.paceMs << " ms" << (c.stamped ? ", delivered together" : ""));
        QWidget window;
        auto *field = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QStringList codes;
        qint64 nowUs = 0;
        BarcodeWedge wedge([&codes](const QString &code) { codes << code; });
        Clock::setNowMicrosForTesting([&nowUs] { return nowUs; });
        for (int i = 0; i < typed.size(); ++i) {
            const QString text(typed[i]);
            QKeyEvent down(QEvent::KeyPress, typed[i] == ' ' ? int(Qt::Key_Space) : typed[i].toUpper().unicode(), Qt::NoModifier,
                           text);
            if (c.stamped)
                down.setTimestamp(ulong(1000 + i * c.paceMs)); // the clock stands still: all handled at one moment
            else
                nowUs = qint64(i) * c.paceMs * 1000;
            if (!wedge.handleKey(down))
                QApplication::sendEvent(field, &down);
        }
        // The last keys of a fast run come back a moment after it.
        ASSERT_EVENTUALLY(field->text() == typed);
        EXPECT_EQ(wedge.heldKeys(), 0);
        EXPECT_TRUE(codes.isEmpty());
        Clock::setNowMicrosForTesting(nullptr);
    }
}

TEST(BarcodeWedge, AScannerBurstStaysACodeAndAnEnterAfterAPauseIsTyped)
{
    WedgeRig rig;
    for (int i = 0; i < 5; ++i)
        rig.typeChar(i * 5, QChar('1' + i));
    EXPECT_EQ(rig.wedge.heldKeys(), 3);
    EXPECT_TRUE(rig.press(25, Qt::Key_Return));
    EXPECT_EQ(rig.codes, QStringList{QStringLiteral("12345")});
    EXPECT_EQ(rig.wedge.heldKeys(), 0); // the code's keys are not given back

    // Typed fast, then Enter after a pause: the run was typing, its keys come back and Enter passes on.
    for (int i = 0; i < 4; ++i)
        rig.typeChar(3000 + i * 20, QChar('a' + i));
    EXPECT_FALSE(rig.press(3200, Qt::Key_Return));
    EXPECT_EQ(rig.codes.size(), 1);
    EXPECT_TRUE(rig.field->text().endsWith(QStringLiteral("abcd")));
}

TEST(BarcodeWedge, RepeatWindowDropsTheSameCode)
{
    WedgeRig rig;
    auto scan = [&rig](int atMs, const QString &code) {
        for (int i = 0; i < code.size(); ++i)
            rig.typeChar(atMs + i * 5, code[i]);
        rig.press(atMs + int(code.size()) * 5, Qt::Key_Return);
    };
    scan(0, QStringLiteral("12345"));
    scan(1200, QStringLiteral("12345"));
    scan(2400, QStringLiteral("12345"));
    EXPECT_EQ(rig.codes.size(), 1);
    scan(4000, QStringLiteral("12345"));
    EXPECT_EQ(rig.codes.size(), 2);
    scan(4500, QStringLiteral("67890"));
    EXPECT_EQ(rig.codes, (QStringList{"12345", "12345", "67890"}));
}

TEST(BarcodeWedge, TrimsBlanksTabEndsABurstAndShiftKeepsIt)
{
    WedgeRig rig;
    const QString burst = QStringLiteral("  12345  ");
    for (int i = 0; i < burst.size(); ++i)
        rig.press(i * 5, burst[i] == ' ' ? Qt::Key_Space : burst[i].unicode(), QString(burst[i]));
    rig.press(50, Qt::Key_Return);
    EXPECT_EQ(rig.codes, QStringList{QStringLiteral("12345")});

    rig.typeChar(1000, 'x');
    rig.typeChar(1005, 'y');
    EXPECT_FALSE(rig.press(1010, Qt::Key_Shift));  // not yet in a burst: passes on
    rig.typeChar(1015, 'Z');
    EXPECT_TRUE(rig.press(1020, Qt::Key_Shift));   // in a burst: consumed, burst goes on
    EXPECT_TRUE(rig.typeChar(1025, 'W'));
    EXPECT_TRUE(rig.press(1030, Qt::Key_Tab));
    EXPECT_EQ(rig.codes.last(), QStringLiteral("xyZW"));

    EXPECT_FALSE(rig.press(3000, Qt::Key_Tab, QStringLiteral("\t"))); // a Tab typed alone passes on
}

TEST(BarcodeWedge, KeyUpsAndRepeatsAreConsumedOnlyInFlight)
{
    WedgeRig rig;
    rig.typeChar(0, 'a');
    rig.typeChar(5, 'b');
    rig.press(10, 'C', QStringLiteral("c"), true);
    EXPECT_TRUE(rig.lastReleaseConsumed);
    rig.nowUs = 15'000;
    QKeyEvent repeat(QEvent::KeyPress, 'C', Qt::NoModifier, QStringLiteral("c"), true);
    EXPECT_TRUE(rig.wedge.handleKey(repeat));
    rig.nowUs = 90'000; // 80 ms after the last key-down
    QKeyEvent up(QEvent::KeyRelease, 'C', Qt::NoModifier, QStringLiteral("c"));
    EXPECT_FALSE(rig.wedge.handleKey(up));
    EXPECT_FALSE(rig.wedge.inBurst());

    rig.wedge.reset();
    EXPECT_FALSE(rig.typeChar(100, 'q'));
}

TEST(FocusedFieldGuard, RestoreChangesNothingWithoutChangesOrFocus)
{
    WedgeRig rig;
    rig.field->setText(QStringLiteral("abc"));
    rig.field->setSelection(1, 2);
    rig.guard.snapshot();
    rig.guard.restore();
    EXPECT_EQ(rig.field->selectedText(), QStringLiteral("bc"));

    rig.field->clearFocus();
    rig.window.setFocus();
    FocusedFieldGuard guard;
    guard.snapshot();
    rig.field->setText(QStringLiteral("changed"));
    guard.restore();
    // The window holds a field as its descendant: the guard found it and put its value back.
    EXPECT_EQ(rig.field->text(), QStringLiteral("abc"));

    QWidget empty;
    empty.show();
    empty.setFocus();
    FocusedFieldGuard none;
    none.snapshot();
    none.restore();
    EXPECT_EQ(rig.field->text(), QStringLiteral("abc"));
}

TEST(BarcodeWedgeKeyFilter, SwallowsConsumedKeysBeforeTheFocusedField)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int seen = 0;
    BarcodeWedgeKeyFilter filter([&seen](const QKeyEvent &e) {
        if (e.type() == QEvent::KeyPress)
            ++seen;
        return e.text() == QStringLiteral("x");
    });
    QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::NoModifier);
    QTest::keyClick(window.windowHandle(), Qt::Key_X, Qt::NoModifier);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(seen, 2);
}
