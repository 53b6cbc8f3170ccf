/*
 * Opens confirmation dialogs over a page and checks which keys and clicks answer true, which
 * answer false and which give no answer. The fixture's open() starts the dialog and returns at
 * once; the answer arrives in a callback that stores it in result and raises results. A test acts
 * on the dialog, then waits until result has a value, or runs some event loop turns to show that
 * it is still empty. Widgets are found by object name, so the loops wait for one dialog to go
 * before they open the next.
 */
#include "core/localization/app_language.h"
#include "core/styles/dark_mode.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/modal_layer.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/eventually.h"

namespace {

struct DialogFixture : ::testing::Test {
    QWidget window;
    QLineEdit *pageField = nullptr;
    // Empty means no answer yet, which differs from an answer of false.
    std::optional<bool> result;
    // Counts the answers, since result alone cannot tell one from two equal ones.
    int results = 0;

    void SetUp() override
    {
        window.resize(1280, 720);
        pageField = new QLineEdit(&window);
        pageField->setObjectName(QStringLiteral("page_field"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // The page has the focus before a dialog opens, so a test can see it taken away and given
        // back.
        pageField->setFocus();
    }

    // The search by name runs without an event loop turn, so show() must have built the dialog by
    // the time it first suspends. With window as the context, the callback is dropped once the
    // window is gone.
    ConfirmDialogBody *open(ConfirmKind kind, ConfirmDialogArgs args = {})
    {
        QCoro::connect(AppConfirmDialog::show(&window, kind, QStringLiteral("Delete the bank?"), std::move(args)), &window,
                       [this](bool r) {
                           result = r;
                           ++results;
                       });
        return window.findChild<ConfirmDialogBody *>(QStringLiteral("confirm_dialog"));
    }

    CustomCrudBtn *confirmButton() { return window.findChild<CustomCrudBtn *>(QStringLiteral("confirm_button")); }
    // Needs an open dialog, as the button is used unchecked. A button without an opacity effect
    // counts as 1.0, so full opacity may be reached with or without one.
    double confirmOpacity()
    {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(confirmButton()->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }
    void waitResult() { ASSERT_EVENTUALLY(result.has_value()); }
    // An answer may be delivered by a later event and not within the click itself. Looking at once
    // could pass while an answer is still on its way, so the loop turns twice first.
    void noResultAfterATurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(result.has_value());
    }
};

} // namespace

TEST_F(DialogFixture, EnterConfirmsByKindAndCheckBox)
{
    // The rule behind the table: Enter confirms when there is no check box and the dialog is
    // either not a danger one or acknowledge-only. So danger with ackOnly gives true, and adding
    // the check box turns it back to false.
    struct Case { ConfirmKind kind; bool check; bool ackOnly; Qt::Key key; bool confirms; };
    const Case cases[] = {
        {ConfirmKind::info, false, false, Qt::Key_Return, true},
        {ConfirmKind::info, false, false, Qt::Key_Enter, true},
        {ConfirmKind::warning, false, false, Qt::Key_Return, true},
        {ConfirmKind::warning, false, false, Qt::Key_Enter, true},
        {ConfirmKind::danger, false, false, Qt::Key_Return, false},
        {ConfirmKind::danger, false, false, Qt::Key_Enter, false},
        {ConfirmKind::info, true, false, Qt::Key_Return, false},
        {ConfirmKind::warning, true, false, Qt::Key_Return, false},
        {ConfirmKind::danger, false, true, Qt::Key_Return, true},
        {ConfirmKind::danger, true, true, Qt::Key_Return, false},  // acknowledge-only but box unticked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.kind).toStdString() + (c.check ? " check" : "") + (c.ackOnly ? " ackOnly" : ""));
        // Without this, waitResult would return at once with the answer of the previous case.
        result.reset();
        ConfirmDialogArgs args;
        if (c.check)
            args.confirmCheckLabel = QStringLiteral("I understand");
        args.acknowledgeOnly = c.ackOnly;
        ConfirmDialogBody *body = open(c.kind, args);
        ASSERT_TRUE(body);
        // The key below goes to whichever widget has the focus, as real typing does, so the focus
        // must already be inside the dialog.
        EXPECT_TRUE(body->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), c.key);
        if (c.confirms) {
            waitResult();
            EXPECT_EQ(result, true);
        } else {
            noResultAfterATurn();
            // Escape ends the case, and its false also shows that the dialog was still open and
            // waiting after Enter.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            waitResult();
            EXPECT_EQ(result, false);
        }
        // The answer can come before the layer is deleted, and the next open() could then find the
        // old dialog by name.
        ASSERT_EVENTUALLY(!window.findChild<ModalLayer *>());
    }
}

TEST_F(DialogFixture, CheckBoxGatesTheButtonAndEnterAlike)
{
    ConfirmDialogArgs args;
    args.confirmCheckLabel = QStringLiteral("I understand that unapproving reverses every movement.");
    ConfirmDialogBody *body = open(ConfirmKind::warning, args);
    auto *row = window.findChild<AppTappable *>(QStringLiteral("confirm_ack_row"));
    auto *box = window.findChild<AckBox *>(QStringLiteral("confirm_ack_box"));
    ASSERT_TRUE(row && box);
    // With a check box the button starts locked and is drawn at 0.45.
    EXPECT_DOUBLE_EQ(confirmOpacity(), 0.45);
    QTest::mouseClick(confirmButton(), Qt::LeftButton);
    noResultAfterATurn();

    // The click lands in the middle of the row, not on the box, so the row as a whole has to
    // toggle it.
    QTest::mouseClick(row, Qt::LeftButton);  // tick
    EXPECT_TRUE(box->isChecked());
    EXPECT_DOUBLE_EQ(confirmOpacity(), 1.0);
    QTest::keyClick(body, Qt::Key_Return);  // Enter stays unbound even when ticked
    noResultAfterATurn();

    QTest::mouseClick(row, Qt::LeftButton);  // untick locks again
    EXPECT_FALSE(box->isChecked());
    EXPECT_DOUBLE_EQ(confirmOpacity(), 0.45);
    QTest::mouseClick(confirmButton(), Qt::LeftButton);
    noResultAfterATurn();

    // The box was left unticked above, so this click ticks it again and the button then answers.
    QTest::mouseClick(row, Qt::LeftButton);
    QTest::mouseClick(confirmButton(), Qt::LeftButton);
    waitResult();
    EXPECT_EQ(result, true);
}

TEST_F(DialogFixture, EscapeCancelAndBarrierGiveFalse)
{
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        result.reset();
        ConfirmDialogBody *body = open(ConfirmKind::danger);
        // 0 is Escape, 1 the cancel button and 2 a click on the barrier. The point (10, 10) is
        // near the window's corner, outside the card, which is at most 440 of the 1280 pixels
        // wide.
        if (way == 0)
            QTest::keyClick(body, Qt::Key_Escape);
        else if (way == 1)
            QTest::mouseClick(window.findChild<CustomCrudBtn *>(QStringLiteral("cancel_button")), Qt::LeftButton);
        else
            QTest::mouseClick(window.findChild<ModalLayer *>(), Qt::LeftButton, {}, QPoint(10, 10));
        waitResult();
        EXPECT_EQ(result, false);
        ASSERT_EVENTUALLY(!window.findChild<ModalLayer *>());
    }
}

TEST_F(DialogFixture, ADoubleActivationGivesOneResult)
{
    open(ConfirmKind::danger);
    // Becomes null if the first click deletes the button, so the second click is sent only while
    // there is a button to take it.
    QPointer<CustomCrudBtn> button = confirmButton();
    QTest::mouseClick(button, Qt::LeftButton);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    ConfirmDialogBody *second = open(ConfirmKind::info);  // Enter twice on an info dialog
    result.reset();
    results = 0;
    QTest::keyClick(second, Qt::Key_Return);
    // Goes to the same raw pointer, so the dialog may close on the first key but must not be
    // deleted within it.
    QTest::keyClick(second, Qt::Key_Return);
    waitResult();
    // Gives a second answer time to arrive. It would equal the first, so only results would show
    // it, as 2.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(results, 1);
    EXPECT_EQ(result, true);
}

TEST_F(DialogFixture, FocusStaysInsideAndReturnsToThePageAfterwards)
{
    ConfirmDialogBody *body = open(ConfirmKind::info);
    pageField->setFocus();  // a click or Tab towards the page below
    // Read without an event loop turn: the focus must be pulled back at once, or the next key
    // would reach the page.
    EXPECT_TRUE(body->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_TRUE(pageField->text().isEmpty());
    QTest::keyClick(body, Qt::Key_Escape);
    waitResult();
    // By the time the answer is in, the focus must be back on the field that held it before the
    // dialog opened.
    EXPECT_TRUE(pageField->hasFocus());
}

TEST_F(DialogFixture, EmptyPartsAreLeftOutAndHighlightedValuesAreRed)
{
    ConfirmDialogArgs args;
    args.message = QString();
    args.warningNote = QString();
    open(ConfirmKind::info, args);
    // findChild finds hidden widgets too, so null means that the part was not built at all.
    EXPECT_FALSE(window.findChild<QLabel *>(QStringLiteral("confirm_message")));
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("confirm_details")));
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("confirm_warning_note")));
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("confirm_ack_row")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    waitResult();

    args.message = QStringLiteral("This cannot be undone.");
    // The value labels are numbered by position: Balance, flagged true, is confirm_detail_value_0
    // and Bank, flagged false, is confirm_detail_value_1.
    args.details = {{QStringLiteral("Balance"), QStringLiteral("0.00"), true}, {QStringLiteral("Bank"), QStringLiteral("Arab Bank"), false}};
    args.warningNote = QStringLiteral("Line one\nLine two");
    open(ConfirmKind::danger, args);
    EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("confirm_message")));
    auto *highlighted = window.findChild<QLabel *>(QStringLiteral("confirm_detail_value_0"));
    auto *plain = window.findChild<QLabel *>(QStringLiteral("confirm_detail_value_1"));
    ASSERT_TRUE(highlighted && plain);
    EXPECT_EQ(highlighted->palette().color(QPalette::WindowText).rgba(), 0xFFF75555u);
    EXPECT_NE(plain->palette().color(QPalette::WindowText).rgba(), 0xFFF75555u);
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("confirm_warning_note")));
}

TEST_F(DialogFixture, CaptionsFollowTheLanguageAndAcknowledgeOnlyHasOneButton)
{
    struct Case { AppLanguage lang; bool ackOnly; QString confirm; QString cancel; };
    const Case cases[] = {
        {AppLanguage::English, false, QStringLiteral("Confirm"), QStringLiteral("Cancel")},
        {AppLanguage::Arabic, false, QStringLiteral("تأكيد"), QStringLiteral("الغاء")},
        {AppLanguage::Turkish, false, QStringLiteral("Onayla"), QStringLiteral("İptal")},
        {AppLanguage::English, true, QStringLiteral("OK"), QString()},
        {AppLanguage::Arabic, true, QStringLiteral("حسناً"), QString()},
        {AppLanguage::Turkish, true, QStringLiteral("Tamam"), QString()},
    };
    for (const Case &c : cases) {
        // Set before the dialog opens, since the captions are read right afterwards.
        activeLanguageObs().set(c.lang);
        ConfirmDialogArgs args;
        args.acknowledgeOnly = c.ackOnly;
        open(ConfirmKind::info, args);
        EXPECT_EQ(confirmButton()->label(), c.confirm);
        auto *cancel = window.findChild<CustomCrudBtn *>(QStringLiteral("cancel_button"));
        // A missing button reads as an empty string, so the acknowledge-only rows check that there
        // is no cancel button.
        EXPECT_EQ(cancel ? cancel->label() : QString(), c.cancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EVENTUALLY(!window.findChild<ModalLayer *>());
    }
    // The active language outlives the test, so the loop's last value, Turkish, must not stay for
    // the tests that follow.
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(DialogFixture, DialogIsAtMost440WideAndKeepsItsMarginsOnCompactWindows)
{
    open(ConfirmKind::info);
    auto *body = window.findChild<ConfirmDialogBody *>(QStringLiteral("confirm_dialog"));
    EXPECT_EQ(body->width(), 440);
    window.resize(400, 700);
    // At 1280 the cap decides, since 1280 - 32 = 1248 is more than 440. At 400 the margins decide
    // and leave 368.
    ASSERT_EVENTUALLY(body->width() == 400 - 32);
    QTest::keyClick(body, Qt::Key_Escape);
    waitResult();
}

TEST(ConfirmDialogLifetime, ADialogDestroyedWithItsWindowStillAnswersFalse)
{
    // Outlives the window on purpose: with the window as the context, the callback would go with
    // it and no answer could be seen.
    QObject context;
    std::optional<bool> result;
    {
        QWidget window;
        window.resize(1280, 720);
        window.show();
        QCoro::connect(AppConfirmDialog::show(&window, ConfirmKind::info, QStringLiteral("Leave?")), &context,
                       [&result](bool r) { result = r; });
        ASSERT_TRUE(window.findChild<ConfirmDialogBody *>());
    }
    // The window has died with its dialog still open. The waiting coroutine must be resumed all
    // the same, or its caller would never go on.
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_EQ(result, false);
}
