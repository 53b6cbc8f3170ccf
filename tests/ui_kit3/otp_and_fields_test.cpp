/*
 * Drives the text entry widgets with simulated keys and pastes, then checks three things together:
 * the text a field holds, the reason it shows for refusing that text, and where the focus goes.
 * Each fixture owns a top-level window. The code-box fixture shows it during set-up, while the
 * field fixture lets a test add its fields first and show the window afterwards. Refused text
 * stays in the field: the input rule marks it, the label under the field words it, and the check
 * made before a save reads the mark. Reasons are worded in the active language, which is
 * process-wide state, so tests that compare wording set English first and finish by putting Arabic
 * back.
 */
#include "core/forms/form_focus_group.h"
#include "core/forms/input_rule.h"
#include "core/widgets/app_snack_bar.h"
#include "core/localization/app_language.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/otp_code_field.h"
#include "core/widgets/phone_input_separated.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "typing.h"
#include "support/eventually.h"

namespace {
// Holds a four-box field in a shown window and records each code the field reports, so a test can
// compare what the boxes display with what the field's owner was told.
struct OtpFixture : ::testing::Test {
    QWidget window;
    QStringList reports;
    OtpCodeField *otp = nullptr;

    // The body of a test runs only if this gets through, because a fatal failure in SetUp makes
    // gtest skip it. Tests can therefore count on an exposed window with the focus in the first
    // box.
    void SetUp() override
    {
        window.resize(600, 300);
        auto *l = new QVBoxLayout(&window);
        // The callback is handed the whole code so far, not the last digit, so reports grows as
        // "4", "48", "482" when those digits are typed.
        otp = new OtpCodeField([this](const QString &c) { reports << c; }, 4, &window);
        l->addWidget(otp);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Activation by the window system takes its time, so the focus is awaited. A key sent
        // earlier could arrive before the field is ready to move the focus on.
        ASSERT_EVENTUALLY(otp->box(0)->hasFocus());
    }
    // Gives one mark per box with "_" for an empty one, so that position shows as well as content.
    // Digits 1 and 2 in the last two boxes read "__12", which a plain joined "12" could not tell
    // from the first two boxes.
    QString boxes() const
    {
        QString s;
        for (int i = 0; i < 4; ++i)
            s += otp->box(i)->text().isEmpty() ? QStringLiteral("_") : otp->box(i)->text();
        return s;
    }
    // Goes through the clipboard and Ctrl+V rather than setText, so the box handles the text the
    // way it handles a user's paste. It replaces whatever the application's clipboard held.
    void paste(int box, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(otp->box(box), Qt::Key_V, Qt::ControlModifier);
    }
};
}

// Shows that the field itself carries the focus from box to box, and that it lets go of the focus
// once the code is complete.
TEST_F(OtpFixture, TypingFourDigitsGrowsTheCodeAndDropsFocus)
{
    QWidget *focused = otp->box(0);
    // Each key goes to the widget that has the focus at that moment. If the field did not move on,
    // all four digits would land in the first box and the reports below would differ. The first
    // box is the fallback for when nothing has the focus, since a null target cannot take a key.
    for (QChar c : QStringLiteral("4827")) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focused, c.toLatin1());
    }
    // The list is compared as a whole, so a report sent twice or left out fails as surely as a
    // wrong code.
    EXPECT_EQ(reports, (QStringList{"4", "48", "482", "4827"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(otp->box(i)->hasFocus());
}

// A paste longer than the field is cut, not refused: of "123456" the boxes take 1, 2, 3 and 4,
// while 5 and 6 are dropped.
TEST_F(OtpFixture, PastingSixDigitsFillsFourBoxesAndDropsTheRest)
{
    paste(0, QStringLiteral("123456"));
    EXPECT_EQ(boxes(), QStringLiteral("1234"));
    // Looks at the last report alone, which leaves open how many reports one paste sends on its
    // way to the full code.
    EXPECT_EQ(reports.last(), QStringLiteral("1234"));
    EXPECT_FALSE(otp->box(3)->hasFocus());
}

// A paste begins at the box that receives it and runs to the right. With index 2 as the start, 1
// goes to index 2 and 2 to index 3, and the empty boxes before them stay empty instead of being
// filled first.
TEST_F(OtpFixture, PastingTwoDigitsIntoTheEmptyThirdBoxFillsThirdAndFourth)
{
    paste(2, QStringLiteral("12"));
    EXPECT_EQ(boxes(), QStringLiteral("__12"));
}

// A filled box takes a new digit in place of its old one, so a user can correct one digit without
// deleting it first.
TEST_F(OtpFixture, TypingOverAFilledBoxReplacesItAndMovesOn)
{
    QTest::keyClick(otp->box(0), '1');
    QTest::keyClick(otp->box(1), '5');
    // Typing 5 has already moved the focus to the third box, so it is brought back before the
    // second box is typed over.
    otp->box(1)->setFocus();
    QTest::keyClick(otp->box(1), '7');
    EXPECT_EQ(boxes(), QStringLiteral("17__"));
    EXPECT_TRUE(otp->box(2)->hasFocus());
    // This time the text is the same before and after the key, so the focus is the only sign that
    // the key was accepted. A box that moved on only when its text differed would leave the user
    // standing here.
    otp->box(1)->setFocus();
    QTest::keyClick(otp->box(1), '7');  // the same digit again keeps it and moves on
    EXPECT_EQ(boxes(), QStringLiteral("17__"));
    EXPECT_TRUE(otp->box(2)->hasFocus());
}

// Backspace in an empty box takes two presses to delete the digit before it: the first only steps
// back, the second clears that digit and steps back once more.
TEST_F(OtpFixture, BackspaceOnAnEmptyBoxMovesBackThenClearsThePrevious)
{
    QTest::keyClick(otp->box(0), '1');
    QTest::keyClick(otp->box(1), '2');
    ASSERT_TRUE(otp->box(2)->hasFocus());
    QTest::keyClick(otp->box(2), Qt::Key_Backspace);
    EXPECT_TRUE(otp->box(1)->hasFocus());
    // The step back has not changed the code: the second box still holds its 2, so the last report
    // is still "12". It becomes "1" after the next press.
    EXPECT_EQ(reports.last(), QStringLiteral("12"));
    QTest::keyClick(otp->box(1), Qt::Key_Backspace);
    EXPECT_TRUE(otp->box(0)->hasFocus());
    EXPECT_EQ(reports.last(), QStringLiteral("1"));
    EXPECT_EQ(boxes(), QStringLiteral("1___"));
}

// Covers both sides of the filter: letters of either script leave the box empty, while a digit of
// another script is stored as its Latin form.
TEST_F(OtpFixture, LettersNeverEnterABoxAndArabicIndicDigitsAreConverted)
{
    QTest::keyClick(otp->box(0), 'a');
    // The letter is carried as the event's text with key code 0, so a filter that looked only at
    // key codes would not recognise it. sendEvent delivers at once, which is why the event can
    // live on the stack.
    QKeyEvent ar(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ب"));
    QApplication::sendEvent(otp->box(0), &ar);
    EXPECT_EQ(boxes(), QStringLiteral("____"));
    // U+0663 is the Arabic-Indic digit three. The box must hold a Latin "3", so whoever reads the
    // code never meets a second set of digits.
    QKeyEvent digit(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x0663)));
    QApplication::sendEvent(otp->box(0), &digit);
    EXPECT_EQ(boxes(), QStringLiteral("3___"));
}

// A code is read from left to right in Arabic too, so the order of the boxes must not mirror with
// the window.
TEST_F(OtpFixture, BoxesStayLeftToRightInArabic)
{
    window.setLayoutDirection(Qt::RightToLeft);
    // Lets the layout react to the new direction before the positions are read; otherwise the old
    // positions could be compared.
    QApplication::processEvents();
    EXPECT_LT(otp->box(0)->x(), otp->box(3)->x());
    // The picture is there to be looked at. Its result is not checked, so a failed write does not
    // fail the test.
    window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/otp-rtl.png"));
}

// --- MyTextField ---

namespace {

// The English reasons of the refusals.
const QString kWholeOnly = QStringLiteral("Only a whole number can be entered here");
// Said where decimals are accepted, while the text above is said where only whole numbers are.
// These constants match only while English is the active language, because a refusal is worded in
// the language of the moment.
const QString kNumberOnly = QStringLiteral("Only a number can be entered here");
const QString kNegative = QStringLiteral("A negative value is not allowed here");
const QString kNotPhone = QStringLiteral("A phone number holds only digits, +, blanks and dashes");
const QString kNotTaxId = QStringLiteral("A tax ID holds only Latin letters, digits and dashes");

// Gives a test an unshown window with a column to put fields in. The column is built from the
// window's address, so window has to stay declared before it.
struct FieldFixture : ::testing::Test {
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    void SetUp() override { window.resize(1280, 720); }
    // Takes its arguments by value, so a test can change its own copy and add another field
    // without touching the ones already made. The window is the parent and deletes the field.
    MyTextField *add(MyTextField::Args a)
    {
        auto *f = new MyTextField(std::move(a), &window);
        column->addWidget(f);
        return f;
    }
    // Kept apart from SetUp so fields can be built first. A failed ASSERT in here leaves this
    // helper, not the test that called it. It can be called again on a window that is already
    // shown.
    void show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::processEvents();
    }
};
}

// Runs the same keys through a decimal and a whole-number field, so the differences in the reason
// come from the kind of field alone.
TEST_F(FieldFixture, NumberFieldsConvertArabicDigitsAndKeepALetterWithItsReason)
{
    activeLanguageObs().set(AppLanguage::English);
    MyTextField::Args dec;
    dec.keyboardType = TextKeyboard::decimal;
    MyTextField::Args num;
    num.keyboardType = TextKeyboard::number;
    MyTextField *d = add(dec);
    MyTextField *n = add(num);
    show();
    d->setFocus();
    // The Arabic digits 1, 2 and 5 turn into Latin ones as they are typed, while the x stays where
    // the user put it. Dropping the x would leave 12.5, a number the user never entered.
    typeOneByOne(d, QStringLiteral("١٢.x٥"));
    EXPECT_EQ(d->text(), QStringLiteral("12.x5"));
    EXPECT_EQ(InputRule::shownRefusal(d), kNumberOnly);
    n->setFocus();
    typeOneByOne(n, QStringLiteral("١٢.x٥"));
    EXPECT_EQ(n->text(), QStringLiteral("12.x5"));
    EXPECT_EQ(InputRule::shownRefusal(n), kWholeOnly);
    // A decimal comma is the decimal mark where the field takes decimals, and a reason where it does not.
    d->clear();
    // The comma stays a comma while the user is typing and raises no reason. It is turned into a
    // point later, when a save is allowed to go ahead.
    typeOneByOne(d, QStringLiteral("١٢,٥"));
    EXPECT_EQ(d->text(), QStringLiteral("12,5"));
    EXPECT_TRUE(InputRule::shownRefusal(d).isEmpty());
    // Starts again from an empty field, so the reason found below comes from the comma and not
    // from the earlier x.
    n->clear();
    typeOneByOne(n, QStringLiteral("12,5"));
    EXPECT_EQ(n->text(), QStringLiteral("12,5"));
    EXPECT_EQ(InputRule::shownRefusal(n), kWholeOnly);
    activeLanguageObs().set(AppLanguage::Arabic);
}

// Runs one table over many kinds of field. Each row gets a field of its own, so no refusal from
// one row can show up in the next.
TEST_F(FieldFixture, EachKindOfFieldKeepsWhatWasTypedAndSaysWhyItCannotHoldIt)
{
    activeLanguageObs().set(AppLanguage::English);
    const auto keyboard = [](TextKeyboard k) {
        MyTextField::Args a;
        a.keyboardType = k;
        return a;
    };
    // This field is chosen by its input kind and sets no keyboard, unlike the others, which get
    // their rule from the keyboard type.
    MyTextField::Args taxId;
    taxId.inputKind = InputKind::taxId;
    const QString letters = kWholeOnly;
    const QString notNumber = kNumberOnly;
    const QString negative = kNegative;
    const QString tooLong = QStringLiteral("The number is too long");
    const QString notPhone = kNotPhone;
    const QString longPhone = QStringLiteral("A phone number has at most 15 digits");
    const QString notTaxId = kNotTaxId;
    // This character lies outside the 16-bit range, so a QString stores it as two units. It has to
    // arrive as one key, or a field could be handed half a character.
    const QString emoji = QStringLiteral(u"😀");
    // Far more digits than a number field accepts. The text is still kept whole and refused with a
    // reason, not cut to a length that would pass as some other number.
    const QString long300 = QString(300, QLatin1Char('9'));
    struct Case {
        MyTextField::Args args;
        QString typed;  // one key a character, an emoji as one key
        QString pasted; // inserted at once
        QString kept;   // what the field holds afterwards: what was typed, a decimal comma as the point
        QString reason; // empty: nothing refused
    };
    // Neighbouring rows mark the borders of a rule. In a decimal field 166451,89 passes, but 1,000
    // is refused, because its comma reads as a thousands separator. A minus is refused in an
    // amount, passes in front of a signed number, and is refused behind one, as in "4-". The
    // typographic minus U+2212 is stored as the plain "-".
    const Case cases[] = {
        {keyboard(TextKeyboard::number), "12abc", {}, "12abc", letters},
        {keyboard(TextKeyboard::number), "-4", {}, "-4", negative},
        {keyboard(TextKeyboard::number), {}, long300, long300, tooLong},
        {keyboard(TextKeyboard::decimal), "-400", {}, "-400", negative},
        {keyboard(TextKeyboard::decimal), "1.2.5", {}, "1.2.5", QStringLiteral("A number has only one decimal point")},
        {keyboard(TextKeyboard::decimal), "166451,89", {}, "166451,89", {}},
        {keyboard(TextKeyboard::decimal), "1,000", {}, "1,000",
         QStringLiteral("Write the number without a thousands separator; for decimals use a point or a comma (12,5)")},
        {keyboard(TextKeyboard::decimal), emoji + "7", {}, emoji + "7", notNumber},
        {keyboard(TextKeyboard::decimal), {}, long300, long300, tooLong},
        {keyboard(TextKeyboard::signedNumber), "-400", {}, "-400", {}},
        {keyboard(TextKeyboard::signedNumber), QStringLiteral(u"\u2212400"), {}, "-400", {}},
        {keyboard(TextKeyboard::signedNumber), "12abc", {}, "12abc", notNumber},
        {keyboard(TextKeyboard::signedNumber), "4-", {}, "4-", QStringLiteral("A minus sign goes only in front of the number")},
        {keyboard(TextKeyboard::phone), "0599abc777", {}, "0599abc777", notPhone},
        {keyboard(TextKeyboard::phone), "+970 599-123", {}, "+970 599-123", {}},
        {keyboard(TextKeyboard::phone), emoji, {}, emoji, notPhone},
        {keyboard(TextKeyboard::phone), {}, QString(300, QLatin1Char('5')), QString(300, QLatin1Char('5')), longPhone},
        {taxId, "AB-12" + emoji, {}, "AB-12" + emoji, notTaxId},
        {taxId, {}, QString(300, QLatin1Char('A')), QString(300, QLatin1Char('A')), QStringLiteral("A tax ID has at most 20 characters")},
    };
    show();
    for (const Case &c : cases) {
        MyTextField *field = add(c.args);
        QStringList reasons;
        // Collects the reasons raised along the way, since a later key may raise a different one
        // from an earlier key. A refused row therefore needs its reason somewhere in the list,
        // while an accepted row needs the list to be empty.
        QObject::connect(field, &MyTextField::inputRefused, field, [&reasons](const QString &r) { reasons << r; });
        field->setFocus();
        typeKeys(field, c.typed);
        // Inserted in one step, as a paste is, so the rule meets the full 300 characters at once
        // instead of growing up to them.
        if (!c.pasted.isEmpty())
            field->insert(c.pasted);
        // Takes five characters of the pasted text, enough to recognise the row without printing
        // all 300 in a failure.
        const std::string label = (c.typed + c.pasted.left(5)).toStdString();
        EXPECT_EQ(field->text(), c.kept) << label;
        if (c.reason.isEmpty())
            EXPECT_TRUE(reasons.isEmpty()) << label;
        else
            EXPECT_TRUE(reasons.contains(c.reason)) << label << " got " << reasons.join(" | ").toStdString();
    }
    activeLanguageObs().set(AppLanguage::Arabic);
}

// Follows one refusal through its life in three languages: it appears with the minus, survives a
// deletion that leaves the minus in place, and goes once the minus is gone.
TEST_F(FieldFixture, ARefusalStaysUnderALabelledFieldInTheActiveLanguageUntilTheTextCanStand)
{
    LabeledTextField::Args a;
    a.label = QStringLiteral("Balance");
    a.keyboardType = TextKeyboard::decimal;
    auto *labelled = new LabeledTextField(a, &window);
    column->addWidget(labelled);
    show();
    auto *message = labelled->findChild<QLabel *>("labeled_field_error");
    for (AppLanguage language : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish}) {
        activeLanguageObs().set(language);
        labelled->field()->clear();
        labelled->field()->setFocus();
        // Asks the rule for its wording after the language has changed, so the loop compares the
        // label with the rule and needs no fixed text for each language.
        const QString reason = InputRule::refusal(InputKind::amount, QStringLiteral("-")).value_or(QString());
        typeOneByOne(labelled->field(), QStringLiteral("-45"));
        EXPECT_EQ(labelled->field()->text(), "-45");
        // isVisibleTo asks whether the label would show if the window did, so the answer does not
        // depend on the window being on screen.
        EXPECT_TRUE(message->isVisibleTo(&window));
        EXPECT_EQ(message->text(), reason);
        EXPECT_EQ(InputRule::shownRefusal(labelled->field()), reason);
        QTest::keyClick(labelled->field(), Qt::Key_Backspace); // still a minus: the reason stands
        EXPECT_EQ(message->text(), reason);
        // Home and Delete take away the minus alone: "-45" became "-4" with the Backspace, and now
        // becomes "4", which an amount can hold.
        QTest::keyClick(labelled->field(), Qt::Key_Home); // the user corrects the field
        QTest::keyClick(labelled->field(), Qt::Key_Delete);
        EXPECT_EQ(labelled->field()->text(), "4");
        EXPECT_TRUE(message->isHidden());
        EXPECT_TRUE(InputRule::shownRefusal(labelled->field()).isEmpty());
    }
    activeLanguageObs().set(AppLanguage::Arabic);
    // Pins the real wording in two languages. The loop above would also pass if the rule gave the
    // same sentence in all three.
    EXPECT_EQ(InputRule::refusal(InputKind::amount, QStringLiteral("-")), QStringLiteral("لا يُسمح بالقيم السالبة هنا"));
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(InputRule::refusal(InputKind::amount, QStringLiteral("-")), QStringLiteral("Buraya negatif değer girilemez"));
    activeLanguageObs().set(AppLanguage::Arabic);
}

// The forms' fields by what they hold, each typed key by key (an emoji as one key): after the last key
// the field holds exactly what was typed and says, under it, why it cannot take it.
TEST_F(FieldFixture, FieldsKeepWhatWasTypedAndSayWhyTheyCannotTakeItAfterTheLastKey)
{
    activeLanguageObs().set(AppLanguage::English);
    // Lets fields of different widget classes run through one table by pairing the input to type
    // into with a way to read the message its form shows.
    struct Field {
        const char *name;
        QLineEdit *input;
        std::function<QString()> message; // what the form shows under the field now
        MyTextField *marked = nullptr;     // a field whose mark may turn green
    };
    QList<Field> fields;
    // The returned function keeps its own copy of the pointer, so it stays usable after this call
    // and reads the refusal at the time it is asked.
    const auto standing = [](QLineEdit *f) { return [f] { return InputRule::shownRefusal(f); }; };
    {   // advance, expense, asset value: the finance forms' amount field
        AppTextFormField *f = CashboxWidgets::amountField(&window, QStringLiteral("movement_amount"));
        column->addWidget(f);
        fields << Field{"finance amount", f, standing(f)};
    }
    // Adds a labelled field and its row in one go. The kind is optional: without one the keyboard
    // type decides the rule, and with signedAmount the same decimal keyboard accepts a minus.
    const auto labelled = [&](const char *name, TextKeyboard keyboard, std::optional<InputKind> kind) {
        LabeledTextField::Args a;
        a.label = QString::fromLatin1(name);
        a.keyboardType = keyboard;
        a.inputKind = kind;
        auto *l = new LabeledTextField(a, &window);
        column->addWidget(l);
        QLabel *line = l->findChild<QLabel *>("labeled_field_error");
        // A hidden label may still hold its last text, so hidden counts as no message. The label's
        // pointer is copied into the function, which is called long after this lambda has
        // returned.
        fields << Field{name, l->field(), [line] { return line->isHidden() ? QString() : line->text(); }};
    };
    labelled("payment amount, discount, salary", TextKeyboard::decimal, std::nullopt);
    labelled("opening balance with its sign", TextKeyboard::decimal, InputKind::signedAmount);
    {   // the point of sale's number of boxes
        // A plain line edit gets the same behaviour by having the rule attached to it, so keeping
        // the text and giving a reason do not depend on the widget class.
        auto *f = new QLineEdit(&window);
        InputRule::attach(f, InputKind::count);
        column->addWidget(f);
        fields << Field{"count", f, standing(f)};
    }
    {
        auto *phone = new PhoneInputSeparated(false, {}, &window);
        column->addWidget(phone);
        auto *f = phone->findChild<MyTextField *>("phone_number");
        // The message comes from the phone widget rather than the rule, because that widget has a
        // reason of its own for text that has allowed characters but is no valid number. It is the
        // one field here that also has a mark to check.
        fields << Field{"mobile", f, [phone] { return phone->shownError(); }, f};
    }
    {
        MyTextField::Args a;
        a.inputKind = InputKind::taxId;
        MyTextField *f = add(a);
        fields << Field{"tax id", f, standing(f)};
    }
    show();

    const QString &negative = kNegative, &number = kNumberOnly, &whole = kWholeOnly, &phone = kNotPhone, &taxId = kNotTaxId;
    const QString invalidPhone = QStringLiteral("❌ Invalid number");
    // The empty input comes last on purpose. In most rows it follows a refused "12abc", so it
    // shows that clearing a field also takes its message away.
    const QStringList inputs{"-400", "-7x5", "6a0", "0599abc777", QStringLiteral(u"TAX🚀x"), "12abc", ""};
    struct Outcome {
        QString kept;
        QString message; // empty: none
    };
    // One row a field, one column an input.
    const QString tax = inputs.at(4);
    // Rows stand in the order the fields were added above, so a new field needs its row in the
    // same place. For "-7x5" an amount names the minus, while the signed amount allows the minus
    // and names the letter. The phone accepts every character of "-400" and refuses it as a number
    // instead. A tax ID takes all but the emoji.
    const QList<QList<Outcome>> table{
        {{"-400", negative}, {"-7x5", negative}, {"6a0", number}, {"0599abc777", number}, {tax, number}, {"12abc", number}, {"", ""}},
        {{"-400", negative}, {"-7x5", negative}, {"6a0", number}, {"0599abc777", number}, {tax, number}, {"12abc", number}, {"", ""}},
        {{"-400", ""}, {"-7x5", number}, {"6a0", number}, {"0599abc777", number}, {tax, number}, {"12abc", number}, {"", ""}},
        {{"-400", negative}, {"-7x5", negative}, {"6a0", whole}, {"0599abc777", whole}, {tax, whole}, {"12abc", whole}, {"", ""}},
        {{"-400", invalidPhone}, {"-7x5", phone}, {"6a0", phone}, {"0599abc777", phone}, {tax, phone}, {"12abc", phone}, {"", ""}},
        {{"-400", ""}, {"-7x5", ""}, {"6a0", ""}, {"0599abc777", ""}, {tax, taxId}, {"12abc", ""}, {"", ""}},
    };
    // Stops here if a field has no row, because at(r) would otherwise reach past the end of the
    // table.
    ASSERT_EQ(table.size(), fields.size());
    for (int r = 0; r < fields.size(); ++r) {
        const Field &field = fields.at(r);
        for (int c = 0; c < inputs.size(); ++c) {
            const QString &typed = inputs.at(c);
            // One field serves all the columns of its row, so it is emptied before the next input.
            field.input->clear();
            field.input->setFocus();
            typeKeys(field.input, typed);
            const std::string label = std::string(field.name) + " × \"" + typed.toStdString() + "\"";
            EXPECT_EQ(field.input->text(), table.at(r).at(c).kept) << label;
            EXPECT_EQ(field.message(), table.at(r).at(c).message) << label;
            // A message and a green mark would contradict each other, so wherever a message is
            // expected the mark must not be the valid one.
            if (field.marked && !table.at(r).at(c).message.isEmpty())
                EXPECT_NE(field.marked->suffixKind(), MyTextField::SuffixKind::validValid) << label << ": no green mark";
        }
    }
    activeLanguageObs().set(AppLanguage::Arabic);
}

// The one check every form runs before it writes: while a field shows a value it cannot take, the save
// is refused, the first such field (in reading order) takes the focus and its reason is said.
TEST_F(FieldFixture, TheSaveIsRefusedWhileAFieldShowsAnErrorAndTheFirstSuchFieldTakesTheFocus)
{
    activeLanguageObs().set(AppLanguage::English);
    MyTextField::Args amount;
    amount.keyboardType = TextKeyboard::decimal;
    MyTextField *top = add(amount);
    MyTextField *bottom = add(amount);
    MyTextField *written = add(amount);
    show();
    // The lower field is made wrong first and also gets the focus back last, so neither the order
    // of typing nor the current focus can explain why the upper field is chosen.
    bottom->setFocus();
    typeKeys(bottom, "2a500");
    top->setFocus();
    typeKeys(top, "-200");
    written->setText(QStringLiteral("abc")); // a value the program wrote is not the user's to correct
    bottom->setFocus();
    // True means that the save must not go ahead. The call also has effects: it moves the focus
    // and shows the reason in the snack bar.
    EXPECT_TRUE(InputRule::refuseSave(&window));
    EXPECT_EQ(QApplication::focusWidget(), top);
    // The snack bar is identified by a key built from its type and message, so equal keys mean
    // that the reason for the upper field is the one on show.
    EXPECT_TRUE(AppSnackBar::currentKey() == AppSnackBar::keyFor(AppSnackBarType::danger, kNegative, std::nullopt));
    EXPECT_EQ(top->text(), "-200");
    // With all the text selected, the first key replaces it, so "-200" gives way to "200" and the
    // refusal with it.
    top->selectAll();
    typeKeys(top, "200");
    // One corrected field is not enough: the lower one still holds "2a500", so the save is refused
    // again and the focus goes there.
    EXPECT_TRUE(InputRule::refuseSave(&window));
    EXPECT_EQ(QApplication::focusWidget(), bottom);
    bottom->selectAll();
    typeKeys(bottom, "2,5");
    EXPECT_EQ(bottom->text(), "2,5");
    // Now nothing stands in the way, even though the third field still holds the "abc" written by
    // setText. Passing the check also rewrites the accepted "2,5" as "2.5", so a form should read
    // its numbers after this call.
    EXPECT_FALSE(InputRule::refuseSave(&window));
    EXPECT_EQ(bottom->text(), "2.5") << "the decimal comma is the point the form reads";
    // A number left unfinished cannot be saved either.
    bottom->selectAll();
    typeKeys(bottom, "-");
    // A minus alone is answered as a negative value, while a point alone, just below, is answered
    // as not being a number.
    EXPECT_EQ(InputRule::saveRefusal(bottom), InputRule::negativeNotAllowed());
    bottom->selectAll();
    typeKeys(bottom, ".");
    EXPECT_EQ(InputRule::saveRefusal(bottom), InputRule::notANumber());
    // Ten times or more from the usual, either way, asks first.
    EXPECT_TRUE(InputRule::farFromUsual(16645189, 166451.89));
    // The lower bound is included: 10 is exactly a tenth of 100 and asks, while 11 does not. On
    // the other side 999 is 9.99 times 100 and does not ask, whereas the 16645189 above is a
    // hundred times its usual value. With a usual value of 0 there is nothing to compare with, so
    // the answer is no.
    EXPECT_TRUE(InputRule::farFromUsual(10, 100));
    EXPECT_FALSE(InputRule::farFromUsual(11, 100));
    EXPECT_FALSE(InputRule::farFromUsual(999, 100));
    EXPECT_FALSE(InputRule::farFromUsual(500, 0));
    activeLanguageObs().set(AppLanguage::Arabic);
}

// A refused save brings the field it names into view: on a long form the user pressed Save at its
// foot, far below the field, and a focused field scrolled out of sight says nothing.
TEST_F(FieldFixture, ARefusedSaveScrollsTheFieldItNamesIntoView)
{
    activeLanguageObs().set(AppLanguage::English);
    auto *scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(240);
    column->addWidget(scroll);
    auto *form = new QWidget;
    auto *rows = new QVBoxLayout(form);
    MyTextField::Args amount;
    amount.keyboardType = TextKeyboard::decimal;
    auto *field = new MyTextField(amount, form);
    rows->addWidget(field);
    // The gap is far taller than the 240 pixels of the scroll area, so the field and the Save
    // button cannot both be in view.
    rows->addSpacing(1600);
    auto *save = new QPushButton(QStringLiteral("Save"), form);
    rows->addWidget(save);
    // The form was made without a parent; from here on the scroll area owns and deletes it.
    scroll->setWidget(form);
    show();
    field->setFocus();
    typeKeys(field, "2a500");
    // Scrolls down to the button, as a user who is about to press it would.
    scroll->ensureWidgetVisible(save);
    QApplication::processEvents();
    // An empty visible region means the field is scrolled completely away. Without this condition
    // the test would also pass if nothing had scrolled.
    ASSERT_TRUE(field->visibleRegion().isEmpty()) << "the fixture starts with the field out of view";
    EXPECT_TRUE(InputRule::refuseSave(&window));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Puts the field into the viewport's coordinates, where the whole rectangle has to fit. A
    // field with just an edge in view does not count as shown.
    const QRect shown(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << "the field is drawn at " << shown.y();
    activeLanguageObs().set(AppLanguage::Arabic);
}

// Writes the same kind of value into a read-only and an editable field. "80.00" would be refused
// if it were typed into a whole-number field, so silence shows that the rule judges the user's
// input and not the program's.
TEST_F(FieldFixture, AReadOnlyFieldOrAValueTheProgramWritesShowsNoRefusal)
{
    activeLanguageObs().set(AppLanguage::English);
    LabeledTextField::Args a;
    a.label = QStringLiteral("Current Balance");
    a.keyboardType = TextKeyboard::number;
    a.readOnly = true;
    auto *shown = new CustomShapeTextField(a, QString(), &window);
    column->addWidget(shown);
    a.readOnly = false;
    auto *editable = new CustomShapeTextField(a, QString(), &window);
    column->addWidget(editable);
    show();
    auto *line = shown->findChild<QLabel *>("labeled_field_error");
    auto *editableLine = editable->findChild<QLabel *>("labeled_field_error");
    const int height = shown->sizeHint().height();
    // Writes, clears and writes again, so the height compared below has been through a change in
    // both directions.
    shown->field()->setText(QStringLiteral("150.00"));
    shown->field()->setText(QString());
    shown->field()->setText(QStringLiteral("80.00"));
    editable->field()->setText(QStringLiteral("80.00")); // written by the program, the user elsewhere
    QApplication::processEvents();
    EXPECT_EQ(shown->field()->text(), "80.00");
    EXPECT_TRUE(line->isHidden());
    EXPECT_TRUE(editableLine->isHidden());
    EXPECT_TRUE(InputRule::shownRefusal(shown->field()).isEmpty());
    EXPECT_TRUE(InputRule::shownRefusal(editable->field()).isEmpty());
    EXPECT_EQ(shown->sizeHint().height(), height) << "the form does not jump";
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(FieldFixture, ArabicTextTypedOneCharacterAtATimeInBothDirections)
{
    // The second pass adds another field to the same window after turning it round, so a field is
    // built under each direction.
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        window.setLayoutDirection(dir);
        MyTextField::Args a;
        a.hintText = QStringLiteral("بحث");
        MyTextField *f = add(a);
        show();
        f->setFocus();
        // The letters go in one at a time, as from a keyboard. The text is compared in its stored
        // order, which must be the same whichever way the line is drawn.
        typeOneByOne(f, QStringLiteral("إيبوبروفين"));
        EXPECT_EQ(f->text(), QStringLiteral("إيبوبروفين"));
        // No direction is given in the arguments, so the field has to take it from the window.
        EXPECT_EQ(f->layoutDirection(), dir);
    }
    window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/text-fields.png"));
}

TEST_F(FieldFixture, SelectAllOnFocusSelectsTheWholeTextButNotWhenReadOnlyOrEmpty)
{
    MyTextField::Args a;
    a.selectAllOnFocus = true;
    MyTextField *f = add(a);
    MyTextField *empty = add(a);
    a.readOnly = true;
    MyTextField *ro = add(a);
    f->setText(QStringLiteral("12.5"));
    ro->setText(QStringLiteral("12.5"));
    show();
    f->setFocus();
    // Awaited, because the selection may be made only after the focus event itself has been
    // handled.
    ASSERT_EVENTUALLY(f->selectedText() == QStringLiteral("12.5"));
    empty->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(empty->hasSelectedText());
    ro->setFocus();
    QApplication::processEvents();
    // A second round lets work run that was queued during the first, so a late selection would be
    // seen before the test says there is none.
    QApplication::processEvents();
    EXPECT_FALSE(ro->hasSelectedText());
}

// Walks the chain with Enter: from the first field to the third, past the read-only second, and
// out of the last. Then it checks the two ways a field can replace that default.
TEST_F(FieldFixture, EnterWalksTheChainSkippingReadOnlyAndHonoursExplicitNext)
{
    MyTextField::Args plain;
    MyTextField::Args ro;
    ro.readOnly = true;
    MyTextField *a = add(plain);
    MyTextField *b = add(ro);
    MyTextField *c = add(plain);
    MyTextField *d = add(plain);
    show();
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(c->hasFocus());
    // The action follows from the field's place in the chain: with no field after it, Enter
    // finishes the form and drops the focus.
    EXPECT_EQ(d->_resolvedAction(), FormFocusAction::done);
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_FALSE(d->hasFocus());

    MyTextField::Args jump;
    // The target stands before the new field in the column, so reaching it shows that an explicit
    // next field wins over the reading order.
    jump.nextFocusNode = d;
    MyTextField *e = add(jump);
    // A field added to a window that is already shown becomes visible through the event loop, and
    // a hidden widget cannot take the focus.
    QApplication::processEvents();
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(d->hasFocus());

    QStringList submitted;
    MyTextField::Args own;
    // A field with its own submit handler keeps the focus. A plain field is added after it below,
    // so staying put is not for want of a next field.
    own.onSubmitted = [&](const QString &t) { submitted << t; };
    MyTextField *g = add(own);
    add(plain);
    QApplication::processEvents();
    g->setFocus();
    g->setText(QStringLiteral("x"));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"x"});
    EXPECT_TRUE(g->hasFocus());
    (void)b;
}

// Gives fields more than one candidate for the suffix at once, to fix which one wins, and ties the
// green border to validity rather than to focus.
TEST_F(FieldFixture, SuffixPrecedenceAndValidationBorder)
{
    MyTextField::Args pw;
    pw.isPassword = true;
    pw.obscureText = true;
    pw.suffixIcon = QStringLiteral("eyeslash");
    int taps = 0;
    pw.onSuffixTap = [&] { ++taps; };
    MyTextField *p = add(pw);
    MyTextField::Args v;
    v.showValidationIcon = true;
    v.suffixText = QStringLiteral("IL");
    MyTextField *m = add(v);
    MyTextField::Args blank;
    blank.suffixText = QStringLiteral("  ");
    blank.suffixIcon = QStringLiteral("search-normal");
    MyTextField *s = add(blank);
    show();
    // The icon passed in was "eyeslash", yet "eye" is shown: for a password the icon follows
    // whether the text is hidden, and it changes when that does.
    EXPECT_EQ(p->suffixAsset(), QStringLiteral("eye"));
    p->setObscureText(false);
    EXPECT_EQ(p->suffixAsset(), QStringLiteral("eyeslash"));
    // The suffix is an action of the line edit, so it can be triggered without finding its place
    // on the screen.
    p->findChild<QAction *>(QStringLiteral("suffix"))->trigger();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(m->suffixKind(), MyTextField::SuffixKind::validInvalid);  // no validity yet: the red mark
    m->setFocus();
    // The field has the focus but no validity yet, so its border must not be green. The same
    // colour is expected right after setValid(true).
    EXPECT_NE(m->currentBorderColor(), QColor::fromRgba(0xFF07BD74));
    m->setValid(true);
    EXPECT_EQ(m->suffixKind(), MyTextField::SuffixKind::validValid);
    EXPECT_EQ(m->currentBorderColor(), QColor::fromRgba(0xFF07BD74));
    // A suffix text made only of blanks counts as no text, which leaves the icon to be shown.
    EXPECT_EQ(s->suffixKind(), MyTextField::SuffixKind::asset);
}

// --- PhoneInputSeparated ---

TEST(PhoneInput, CountryPartWidthFollowsTheAvailableWidth)
{
    // The width is a function of the available width alone, so it can be checked without building
    // the widget.
    EXPECT_EQ(PhoneInputSeparated::countryPartWidth(400), 140);
    EXPECT_EQ(PhoneInputSeparated::countryPartWidth(300), 120);
    EXPECT_EQ(PhoneInputSeparated::countryPartWidth(600), 180);
}

// Follows the number across the border between six and seven digits, and checks that a required
// field stays quiet until it is validated.
TEST(PhoneInput, SixDigitsAreInvalidSevenShowTheGreenMarkAndRequiredShowsOnValidate)
{
    activeLanguageObs().set(AppLanguage::English);
    QWidget window;
    window.resize(700, 200);
    auto *l = new QVBoxLayout(&window);
    auto *phone = new PhoneInputSeparated(true, {}, &window);
    l->addWidget(phone);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(phone->country().isoCode, QStringLiteral("PS"));
    EXPECT_EQ(phone->country().dialCode, QStringLiteral("970"));
    EXPECT_TRUE(phone->shownError().isEmpty());
    // Validating returns the message and also shows it, so a form can use the result while the
    // user reads the same reason under the field.
    ASSERT_TRUE(phone->validate().has_value());
    EXPECT_FALSE(phone->shownError().isEmpty());
    phone->field()->setFocus();
    // The leading 0 counts here: 059123 has six digits and is invalid, and one more key makes
    // 0591234 valid. The text keeps that 0 as it was typed.
    QTest::keyClicks(phone->field(), QStringLiteral("059123"));
    EXPECT_EQ(phone->validity(), std::optional<bool>(false));
    EXPECT_EQ(phone->shownError(), QStringLiteral("❌ Invalid number"));
    QTest::keyClicks(phone->field(), QStringLiteral("4"));
    EXPECT_EQ(phone->validity(), std::optional<bool>(true));
    EXPECT_TRUE(phone->shownError().isEmpty());
    EXPECT_EQ(phone->field()->suffixKind(), MyTextField::SuffixKind::validValid);
    EXPECT_EQ(phone->field()->text(), QStringLiteral("0591234"));
    // The number is judged again for the new country and stays valid without being typed anew.
    phone->setCountry(*PhoneCountry::byIso(QStringLiteral("TR")));
    EXPECT_EQ(phone->validity(), std::optional<bool>(true));
    EXPECT_EQ(phone->countryPart()->width(), 180);
    activeLanguageObs().set(AppLanguage::Arabic);
}
