/*
 * Exercises the smaller form widgets: labelled fields, panels and drop-downs, date and image
 * pickers, form footers and the headers that group a list by day. Most tests put widgets into one
 * window under English, show it, act on it with keys or clicks, and read the result back through
 * named child widgets. Pickers and saves are coroutines, so the tests start them and let the event
 * loop run until they finish. The image tests stand in for the host's file chooser by answering on
 * its message channel, which is global and is cleared again at the end.
 */
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/platform/platform_channels.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/custom_labeled_drop_down.h"
#include "core/widgets/form_action_buttons.h"
#include "core/widgets/form_small_actions_btns.h"
#include "core/utils/completion.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/overlay_text_field.h"
#include "core/widgets/payment_drop_down.h"
#include "core/widgets/phone_input_separated.h"
#include "core/widgets/period_date_field.h"
#include "core/utils/clock.h"
#include "core/styles/colors_manager.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/eventually.h"
#include "support/ink_columns.h"
#include "support/language_scope.h"

namespace {
// Puts English in place before each test and Arabic back after it. TearDown also runs after a
// fatal failure in the test body, so a failed test does not leave its language to the next one.
struct English : ::testing::Test {
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    void SetUp() override
    {
        activeLanguageObs().set(AppLanguage::English);
        window.resize(1280, 720);
    }
    void TearDown() override { activeLanguageObs().set(AppLanguage::Arabic); }
    // To be called once all the widgets are in the column: the stretch added here takes up the
    // spare height below them, so they keep their natural height.
    void show()
    {
        column->addStretch();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};
}

// Fields are built before their form stands in the window. Once it stands in a desktop window, a
// message appearing under a field moves nothing below it: the line kept the room of the look the
// message is shown in.
TEST_F(English, AMessageUnderAFieldBuiltBeforeItsWindowMovesNothingBelow)
{
    LabeledTextField::Args a;
    a.label = QStringLiteral("Amount");
    a.inputKind = InputKind::amount;
    // Built without a parent, so it cannot know the window it will stand in. Adding it to the
    // column is what moves it there.
    auto *amount = new LabeledTextField(a, nullptr);
    auto *phone = new PhoneInputSeparated(false, {}, nullptr);
    auto *below = new QLabel(QStringLiteral("below"));
    column->addWidget(amount);
    column->addWidget(phone);
    column->addWidget(below);
    show();
    using Case = std::pair<QLineEdit *, const char *>;
    // The two widgets name their message labels differently, so each input is paired with the name
    // of its own label.
    for (const auto &[field, line] : {Case{amount->findChild<QLineEdit *>("labeled_field_input"), "labeled_field_error"},
                                      Case{phone->field(), "phone_error"}}) {
        SCOPED_TRACE(line);
        QCoreApplication::processEvents();
        // Taken after pending layout work is done, so a late first layout is not mistaken for a
        // move caused by the message.
        const QRect before = below->geometry();
        field->setFocus();
        // The letter in the middle is refused by both an amount and a phone number, so each field
        // has something to say.
        QTest::keyClicks(field, "5a0");
        QCoreApplication::processEvents();
        auto *message = window.findChild<QLabel *>(line);
        // The position below proves something only if a message really appeared, so its absence
        // ends the test here.
        ASSERT_TRUE(message && message->isVisible() && !message->text().isEmpty());
        EXPECT_EQ(below->geometry(), before) << "the field's message moved what stands below it";
    }
}

// Compares a field without a validator, one with a validator, a date field and one with a blank
// suffix text, all in one window.
TEST_F(English, LabeledFieldValidityTickAndDateMode)
{
    LabeledTextField::Args none;
    none.label = QStringLiteral("Name");
    none.trackValidity = true;
    none.showValidationIcon = true;
    auto *plain = new LabeledTextField(none, &window);
    LabeledTextField::Args tracked = none;
    // Returns a message for a text that fails and nothing for one that passes: "ab" has two
    // characters and is too short, "abc" is accepted.
    tracked.validator = [](const QString &t) -> std::optional<QString> {
        return t.size() < 3 ? std::optional<QString>(QStringLiteral("too short")) : std::nullopt;
    };
    auto *checked = new LabeledTextField(tracked, &window);
    LabeledTextField::Args date;
    date.label = QStringLiteral("Date");
    date.hint = QStringLiteral("ignored");
    date.isDate = true;
    // Typing still works in a date field with this set: the digits 01022024, typed further down,
    // become 01/02/2024 as the slashes are put in. The hint above gives way to the date pattern.
    date.readOnly = true;
    auto *dated = new LabeledTextField(date, &window);
    LabeledTextField::Args suffix;
    suffix.label = QStringLiteral("Price");
    suffix.suffixText = QStringLiteral("   ");
    suffix.suffixIcon = QStringLiteral("search-normal");
    auto *blank = new LabeledTextField(suffix, &window);
    for (QWidget *w : std::initializer_list<QWidget *>{plain, checked, dated, blank})
        column->addWidget(w);
    show();

    // With no validator there is nothing to fail, so validating an empty field makes it valid and
    // gives it the green mark.
    plain->validate();
    EXPECT_EQ(plain->isValid(), std::optional<bool>(true));
    EXPECT_EQ(plain->field()->suffixKind(), MyTextField::SuffixKind::validValid);  // valid without a validator

    checked->field()->setFocus();
    QTest::keyClicks(checked->field(), QStringLiteral("ab"));
    // The outcome of the last key can be read in three places that have to agree: the stored
    // message, the mark in the field and the label below it.
    EXPECT_EQ(checked->lastMessage(), std::optional<QString>(QStringLiteral("too short")));
    EXPECT_EQ(checked->field()->suffixKind(), MyTextField::SuffixKind::validInvalid);
    EXPECT_EQ(checked->findChild<QLabel *>("labeled_field_error")->text(), QStringLiteral("too short"));
    QTest::keyClicks(checked->field(), QStringLiteral("c"));
    EXPECT_EQ(checked->field()->suffixKind(), MyTextField::SuffixKind::validValid);
    EXPECT_EQ(checked->field()->currentBorderColor(), QColor::fromRgba(0xFF07BD74));

    EXPECT_EQ(dated->field()->placeholderText(), QStringLiteral("DD/MM/YYYY"));
    dated->field()->setFocus();
    QTest::keyClicks(dated->field(), QStringLiteral("01022024"));
    EXPECT_EQ(dated->field()->text(), QStringLiteral("01/02/2024"));

    // Three blanks count as no suffix text, so the icon is used.
    EXPECT_EQ(blank->field()->suffixKind(), MyTextField::SuffixKind::asset);
}

TEST_F(English, ShapeFieldRequiresTextAndPicksTheMultiLineKeyboard)
{
    LabeledTextField::Args a;
    a.label = QStringLiteral("Notes");
    // No keyboard type is given. More than one line is what makes the field choose the multi-line
    // keyboard.
    a.maxLines = 4;
    auto *f = new CustomShapeTextField(a, QStringLiteral("This field is required"), &window);
    column->addWidget(f);
    show();
    // The message for an empty field is the one passed to the constructor. Any text is enough to
    // pass, as the single "x" shows.
    EXPECT_EQ(f->validate(), std::optional<QString>(QStringLiteral("This field is required")));
    EXPECT_EQ(f->field()->args().keyboardType, std::optional<TextKeyboard>(TextKeyboard::multiline));
    f->field()->setText(QStringLiteral("x"));
    EXPECT_EQ(f->validate(), std::nullopt);
}

// Checks the placement as plain arithmetic on rectangles, with no window involved. The numbers
// work out to a gap of 8 pixels between field and panel and the same margin to the edge of the
// screen.
TEST(OverlayPanel, OpensBelowAboveOrOnTheLargerSideAndStaysInside)
{
    const QSize screen(1280, 720);
    const QSize panel(400, 460);
    // The field ends at 100 + 48 = 148, so the panel starts at 156 and ends at 616, well inside a
    // height of 720.
    EXPECT_EQ(OverlayTextField::panelGeometry(QRect(100, 100, 300, 48), screen, panel), QRect(100, 156, 400, 460));
    // Below, the panel would start at 656 and run past 720, so it goes above: 600 - 8 - 460 = 132.
    EXPECT_EQ(OverlayTextField::panelGeometry(QRect(100, 600, 300, 48), screen, panel), QRect(100, 132, 400, 460));
    // neither side has room: the larger side, cut to fit
    const QRect cut = OverlayTextField::panelGeometry(QRect(100, 300, 300, 48), screen, QSize(400, 600));
    // A panel of 600 fits on neither side of a field at 300. There are fewer than 300 pixels above
    // it, while below it the space runs from 356 to 712, so the panel opens below and is cut to
    // 356.
    EXPECT_EQ(cut.top(), 356);
    EXPECT_EQ(cut.height(), 720 - 356 - 8);
    // Starting at 1100, a width of 400 would end at 1500, so the panel is moved left until it ends
    // 8 pixels before 1280. QRect::right() is one less than left plus width, hence the 1.
    EXPECT_EQ(OverlayTextField::panelGeometry(QRect(1100, 100, 160, 48), screen, panel).right() + 1, 1272);
}

TEST_F(English, OverlayFieldSelectWritesTheTextAndCloses)
{
    // The field calls this builder for the contents of its panel and hands it two functions. The
    // second one takes the chosen text, and calling it both writes the text into the field and
    // closes the panel.
    auto *f = new OverlayTextField(QStringLiteral("Expiry"), QStringLiteral("hint"),
                                   [](std::function<void()>, std::function<void(const QString &)> select) {
                                       auto *b = new QPushButton(QStringLiteral("pick"));
                                       b->setObjectName(QStringLiteral("pick"));
                                       QObject::connect(b, &QPushButton::clicked, b, [select] { select(QStringLiteral("05/06/2026")); });
                                       return b;
                                   });
    column->addWidget(f);
    show();
    QTest::mouseClick(f->field(), Qt::LeftButton);
    ASSERT_TRUE(f->isOpen());
    EXPECT_EQ(f->panel()->size(), QSize(400, 460).boundedTo(f->panel()->size()));
    EXPECT_EQ(f->panel()->width(), 400);
    QTest::mouseClick(f->panel()->findChild<QPushButton *>("pick"), Qt::LeftButton);
    EXPECT_EQ(f->field()->text(), QStringLiteral("05/06/2026"));
    EXPECT_FALSE(f->isOpen());
}

TEST_F(English, ImageFieldRequiredTextAndSectionPlaceholder)
{
    // No file is given and the field is required, so the notice shows from the start, before any
    // attempt to save.
    auto *f = new ImagePickerField({std::nullopt, true}, &window);
    auto *s = new CustomImageSection(std::nullopt, {}, {}, {}, {}, &window);
    column->addWidget(f);
    column->addWidget(s);
    show();
    EXPECT_TRUE(f->showsRequired());
    EXPECT_EQ(f->findChild<QLabel *>("image_required")->text(), QStringLiteral("Image is required"));
    // The file does not exist, yet the notice goes: what counts is that a path has been set, not
    // that a picture could be loaded from it.
    f->setFile(QStringLiteral("/nonexistent.png"));
    EXPECT_FALSE(f->showsRequired());
    EXPECT_FALSE(f->findChild<QLabel *>("image_required")->isVisible());
    EXPECT_EQ(s->placeholderText(), QStringLiteral("Price offers, contracts, product images"));
    // This section was not told to be required, so being empty is no reason for a notice.
    EXPECT_FALSE(s->showsRequired());
}

TEST_F(English, LabeledDropDownDefaultsAndPageSizes)
{
    auto *dd = new CustomLabeledDropDown({{QStringLiteral("Acme")}}, &window);
    column->addWidget(dd);
    QString chosen;
    // Starts on "20" and writes each choice to chosen, which the click on a row is checked
    // against.
    auto *pages = new DesktopDropdownWrapper(QStringLiteral("20"), [&](const QString &v) { chosen = v; }, std::nullopt, false, &window);
    column->addWidget(pages);
    show();
    EXPECT_EQ(dd->titleText(), QStringLiteral("Select Supplier"));
    EXPECT_EQ(dd->dropdown()->value(), std::optional<QString>(QStringLiteral("Supplier 1")));
    QTest::mouseClick(pages->dropdown()->box(), Qt::LeftButton);
    ASSERT_TRUE(pages->dropdown()->isOpen());
    // All four sizes are listed, the current one among them, so the row with index 3 is the "100"
    // chosen below.
    EXPECT_EQ(pages->dropdown()->body()->shownIndices(), (QList<int>{0, 1, 2, 3}));
    const QPoint box = pages->dropdown()->box()->mapTo(&window, QPoint());
    // The card opens 120 pixels to the left of the box and 55 below its top edge. The box is
    // mapped to the window first, so both positions are in the same coordinates.
    EXPECT_EQ(pages->dropdown()->card()->pos(), box + QPoint(-120, 55));
    QTest::mouseClick(pages->dropdown()->body()->row(3), Qt::LeftButton);
    EXPECT_EQ(chosen, QStringLiteral("100"));
}

TEST_F(English, PaymentSearchIgnoresCaseAndRowButtonsClose)
{
    auto *p = new PaymentDropDown({{"120.00", "PAY-77", "2026-03-01"}, {"80.00", "X-1", "2026-03-02"}}, QStringLiteral("Search"),
                                  QStringLiteral("Payments"), &window);
    column->addWidget(p);
    show();
    EXPECT_EQ(PaymentDropDown::panelWidth(1000, false), 800);
    EXPECT_EQ(PaymentDropDown::panelWidth(1280, true), 345);
    QTest::mouseClick(p->findChild<QWidget *>("payment_trigger"), Qt::LeftButton);
    ASSERT_TRUE(p->isOpen());
    // Lower-case "pay" has to find "PAY-77", and "X-1" has to drop out. Only the list of shown
    // payments is narrowed.
    p->search(QStringLiteral("pay"));
    ASSERT_EQ(p->shown().size(), 1);
    EXPECT_EQ(p->shown()[0].number, QStringLiteral("PAY-77"));
    // A button inside a row closes the panel as well. The closing is awaited, since it need not be
    // finished when the click returns.
    QTest::mouseClick(p->panel()->findChild<QWidget *>("payment_row_printer"), Qt::LeftButton);
    ASSERT_EVENTUALLY(!p->isOpen());
}

// Opens the calendar with a last allowed day that lies before the initial day, then checks that
// nothing beyond that day can be chosen and that Save is what reports the choice.
TEST_F(English, PickerCalendarCallsBackOnlyOnSaveAndRespectsTheLastDay)
{
    // The call returns a reference to a shared setting, so this takes the slide away for later
    // dialogs in the same process too.
    ModalLayer::slideDurationMs() = 0;
    show();
    QList<QDate> picked;
    bool done = false;
    // The dialog is a coroutine that waits for the user, so it is started here and the test goes
    // on. The flag done is set when the dialog has ended.
    QCoro::connect(PickerHelper::showCustomCalendarDialog(&window, QDate(2026, 5, 20), [&](QDate d) { picked << d; }, QDate(2026, 5, 10)),
                   &window, [&] { done = true; });
    auto *cal = window.findChild<CustomCalenderWidget *>();
    ASSERT_TRUE(cal);
    // The initial day was 20 May with 10 May as the last one allowed, so the selection is brought
    // back to the 10th.
    EXPECT_EQ(cal->selectedDate(), QDate(2026, 5, 10));
    // One day past the limit is refused with false, and the selection stays on the 10th, as the
    // saved date below confirms.
    EXPECT_FALSE(cal->selectDay(QDate(2026, 5, 11)));
    QTest::mouseClick(window.findChild<CustomButton *>("calendar_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(done);
    // Comparing the whole list also shows that the callback ran once, and not already when the
    // dialog opened.
    EXPECT_EQ(picked, QList<QDate>{QDate(2026, 5, 10)});
}

// Plays the host's file chooser and lets it answer with a path and with nothing, then removes it,
// to show what the caller gets in each case.
TEST_F(English, ImagePickAnswersThePathOrNothing)
{
    engine::BinaryMessenger messenger;
    PlatformChannels::setMessenger(&messenger);
    QVariant answer = QStringLiteral("/tmp/photo.png");
    QString method;
    engine::MethodChannel chooser(&messenger, QStringLiteral("kavelo/file_selector"));
    // The handler reads answer through a reference, so the test changes the reply between picks
    // without installing a new handler. It also keeps the method name, to check which call was
    // made.
    chooser.setMethodCallHandler([&](const engine::MethodCall &call, engine::MethodResult result) {
        method = call.method;
        EXPECT_TRUE(call.arguments.toMap().value("filters").toString().contains("*.png"));
        result.success(answer);
    });
    auto pick = [] {
        // Two levels of optional keep two questions apart: the outer one says whether the pick has
        // ended, the inner one whether it gave a path. The value is shared with the callback, so
        // it still exists if the pick ends after this function has given up.
        auto out = std::make_shared<std::optional<std::optional<QString>>>();
        QCoro::connect(PickerHelper::pickImage(), qApp, [out](std::optional<QString> p) { *out = p; });
        // Waits in steps of 5 ms and gives up after 300 of them, about a second and a half, so a
        // pick that never ends fails the test instead of hanging it.
        for (int i = 0; i < 300 && !out->has_value(); ++i)
            QTest::qWait(5);
        // Running out of time gives a text of its own. An empty result here would look the same as
        // a cancelled pick.
        return out->value_or(QStringLiteral("no answer"));
    };
    EXPECT_EQ(pick(), std::optional<QString>(QStringLiteral("/tmp/photo.png")));
    EXPECT_EQ(method, QStringLiteral("openFile"));
    answer = QVariant();  // cancelled
    EXPECT_EQ(pick(), std::nullopt);
    // Without a messenger the request has nobody to answer it, and the pick must end with nothing
    // rather than wait. It also unhooks the local messenger before that goes out of scope.
    PlatformChannels::setMessenger(nullptr);  // no host chooser at all
    EXPECT_EQ(pick(), std::nullopt);
}

namespace {
// Which way a drawn chevron points: -1 left, +1 right, 0 when no ink is found. A chevron's tip, in
// the middle of its height, stands further that way than the ends of its arms.
int chevronPointing(QWidget *button)
{
    const QImage shot = button->grab().toImage();
    // Ink: darker than halfway between the darkest pixel and the button's ground.
    int darkest = 255;
    // Samples the background near the top edge, in the middle, where the chevron is not expected
    // to reach.
    const int ground = qGray(shot.pixel(shot.width() / 2, 1));
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    // Halfway between the two shades: with a ground of 255 and a darkest pixel of 55, anything
    // under 155 counts as ink. If the button is one flat colour, no pixel is darker than this and
    // the function returns 0.
    const int ink = (darkest + ground) / 2;
    // The value -1 marks a row without ink, which no real average can equal because columns start
    // at 0.
    QList<double> meanX(shot.height(), -1);
    int top = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        int sum = 0, n = 0;
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < ink) {
                sum += x;
                ++n;
            }
        // The row's average column stands for the stroke, so its thickness does not matter. The
        // first and last rows with ink give the ends of the arms.
        if (n > 0) {
            meanX[y] = double(sum) / n;
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    // A shape less than three rows high, or one with no ink in its middle row, has no tip to
    // compare.
    if (top < 0 || bottom - top < 2 || meanX[(top + bottom) / 2] < 0)
        return 0;
    const double tip = meanX[(top + bottom) / 2];
    // For a "<" whose arms end around column 14 and whose tip is around column 10, the tip lies to
    // the left of the arms and the result is -1.
    const double arms = (meanX[top] + meanX[bottom]) / 2;
    return tip < arms ? -1 : tip > arms ? 1 : 0;
}
} // namespace

TEST_F(English, TheCalendarsArrowsPointOutwardsInEitherDirection)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        // The direction belongs to the whole application, so it is set before the calendars of
        // this round are built and put back after the loop.
        qApp->setLayoutDirection(direction);
        CustomCalenderWidget::Args args;
        args.selectedDate = QDate(2026, 5, 10);
        args.focusedDate = args.selectedDate;
        args.isEmbedded = true;
        CustomCalenderWidget single(args);
        DateRangePickerPanel range(QDate(2026, 1, 1), QDate(2026, 12, 31), std::nullopt);
        // The two calendars name their arrows alike except for a prefix, so one loop can check
        // both.
        const QList<std::pair<QWidget *, const char *>> calendars{{&single, "calendar_"}, {&range, "date_range_"}};
        for (const auto &[calendar, prefix] : calendars) {
            SCOPED_TRACE(prefix);
            calendar->resize(360, 460);
            calendar->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
            QWidget *previous = calendar->findChild<QWidget *>(QString::fromLatin1(prefix) + "previous");
            QWidget *next = calendar->findChild<QWidget *>(QString::fromLatin1(prefix) + "next");
            ASSERT_TRUE(previous && next);
            const bool rtl = direction == Qt::RightToLeft;
            // Previous stands at the reading start and points away from the month, next at the end.
            EXPECT_EQ(previous->mapTo(calendar, QPoint()).x() > next->mapTo(calendar, QPoint()).x(), rtl);
            // In right-to-left order the previous arrow stands on the right and has to point
            // right, away from the month. A mirrored position with an unmirrored glyph would pass
            // the check above and fail here.
            EXPECT_EQ(chevronPointing(previous), rtl ? 1 : -1);
            EXPECT_EQ(chevronPointing(next), rtl ? -1 : 1);
        }
    }
    qApp->setLayoutDirection(Qt::LeftToRight);
}

// Points the home folder at an empty temporary one and watches which starting folder the chooser
// is asked to open, as folders are added to it step by step.
TEST_F(English, TheImageChooserOpensAmongTheUsersPicturesNotTheProgramsFolder)
{
    engine::BinaryMessenger messenger;
    PlatformChannels::setMessenger(&messenger);
    QTemporaryDir home;
    const QByteArray homeBefore = qgetenv("HOME");
    const QByteArray picturesBefore = qgetenv("XDG_PICTURES_DIR");
    const QByteArray documentsBefore = qgetenv("XDG_DOCUMENTS_DIR");
    qputenv("HOME", home.path().toUtf8());
    // The two folder variables could name places outside the temporary home, so they are taken
    // away while the test runs.
    qunsetenv("XDG_PICTURES_DIR");
    qunsetenv("XDG_DOCUMENTS_DIR");
    QString started;
    engine::MethodChannel chooser(&messenger, QStringLiteral("kavelo/file_selector"));
    chooser.setMethodCallHandler([&](const engine::MethodCall &call, engine::MethodResult result) {
        started = call.arguments.toMap().value("initialDirectory").toString();
        // An empty value is a cancelled choice, which is enough here because only the request
        // matters.
        result.success(QVariant());
    });
    const auto startFolder = [&] {
        // Emptied first, so a pick that sends no request cannot pass with the folder of the one
        // before.
        started.clear();
        awaitTask(PickerHelper::pickImage());
        return started;
    };
    // A fresh home: the home itself; then its Documents; then its Pictures, once there are such folders.
    struct Case {
        const char *make;
        QString expected;
    };
    // The folders add up, since nothing is removed between the cases. In the last one Documents
    // and Pictures both exist, so getting Pictures shows that it comes before Documents.
    const QList<Case> cases{{nullptr, home.path()}, {"Documents", home.path() + "/Documents"}, {"Pictures", home.path() + "/Pictures"}};
    for (const Case &c : cases) {
        if (c.make)
            QDir(home.path()).mkdir(QString::fromLatin1(c.make));
        EXPECT_EQ(QDir::cleanPath(startFolder()), QDir::cleanPath(c.expected)) << (c.make ? c.make : "none");
        EXPECT_NE(QDir::cleanPath(started), QDir::cleanPath(QDir::currentPath()));
    }
    // Puts back what was saved above. A folder variable that was unset or empty before stays
    // unset.
    qputenv("HOME", homeBefore);
    if (!picturesBefore.isEmpty())
        qputenv("XDG_PICTURES_DIR", picturesBefore);
    if (!documentsBefore.isEmpty())
        qputenv("XDG_DOCUMENTS_DIR", documentsBefore);
    PlatformChannels::setMessenger(nullptr);
}

TEST_F(English, FormButtonsRunTheirActionsAndIgnoreTapsWhileBusy)
{
    int saves = 0, cancels = 0;
    auto *buttons = new FormActionButtons({[&] { ++saves; }, [&] { ++cancels; }, "Save", "Cancel", false, {}}, &window);
    column->addWidget(buttons);
    show();
    // Clicks a button only if it is visible and says whether it exists at all. While the footer is
    // busy some of these names may have no widget, so the later calls ignore the answer.
    auto tap = [&](const char *name) {
        auto *w = buttons->findChild<QWidget *>(name);
        if (w && w->isVisible())
            QTest::mouseClick(w, Qt::LeftButton);
        return w != nullptr;
    };
    ASSERT_TRUE(tap("form_primary"));
    ASSERT_TRUE(tap("form_cancel"));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(cancels, 1);
    auto *primary = buttons->findChild<QWidget *>("form_primary");
    auto *cancel = buttons->findChild<QWidget *>("form_cancel");
    // Equal widths are part of the design, as is the order: in a left-to-right window the primary
    // button stands before Cancel.
    EXPECT_EQ(primary->width(), cancel->width());
    EXPECT_LT(primary->x(), cancel->x());  // the primary first in left-to-right

    buttons->setBusy(true);
    // Handles the pending events, so the footer can finish changing over. After that the widgets
    // are looked up by name again instead of through the pointers above.
    QTest::qWait(0);
    EXPECT_NE(buttons->findChild<QWidget *>("form_save_loading"), nullptr);
    // Busy: neither the box in the primary's place nor Cancel does anything.
    tap("form_save_loading");
    tap("form_primary");
    tap("form_cancel");
    // Both counts still stand at 1, so none of the three taps reached an action. The tap after the
    // busy state ends raises saves to 2.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(cancels, 1);
    buttons->setBusy(false);
    QTest::qWait(0);
    tap("form_primary");
    EXPECT_EQ(saves, 2);
}

// Save is held from its first click until the save ends: a second click, fast after the first, finds
// nothing to press, so one save runs; a save that ends refused gives Save back.
TEST_F(English, SaveIsHeldFromTheFirstClickUntilTheSaveEnds)
{
    int attempts = 0, writes = 0;
    bool valid = true;
    // Lets the test decide when a save ends: the save waits on this, so the footer can be examined
    // while it is still running.
    std::unique_ptr<Completion> gate;
    FormSmallActionsBtns::Args a;
    a.showCancel = false;
    // Counts the attempt before it waits and the write after it, so a save that started can be
    // told from one that went through. Each attempt makes a new gate, so complete() has to be
    // called on the one made last.
    a.onSaveTask = [&]() -> QCoro::Task<void> {
        ++attempts;
        gate = std::make_unique<Completion>();
        co_await qCoro(gate.get(), &Completion::completed);
        // Read only once the gate has opened, so the test has to set valid before it completes the
        // save.
        if (valid)
            ++writes; // else refused: the form stays open
    };
    auto *small = new FormSmallActionsBtns(a, &window);
    column->addWidget(small);
    // A form that makes its footer busy itself, from a save given as a call.
    int wideAttempts = 0;
    // Declared before its arguments because the action below refers to it. It gets its value
    // further down, before any click can run that action.
    FormActionButtons *wide = nullptr;
    FormActionButtons::Args w;
    w.primaryLabel = "Save";
    w.cancelLabel = "Cancel";
    w.onPrimary = [&] {
        ++wideAttempts;
        wide->setBusy(true);
    };
    wide = new FormActionButtons(w, &window);
    column->addWidget(wide);
    show();
    // Clicks a point in the window rather than the button, so the second click meets whatever
    // stands there after the first, as a user's would. The point is worked out once, since the
    // button may be gone by then. A failed ASSERT in here leaves only this lambda.
    const auto clickAt = [&](QWidget *footer, const char *name) {
        auto *button = footer->findChild<QWidget *>(name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        const QPoint at = button->mapTo(&window, button->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at); // the second, fast
        QCoreApplication::processEvents();
    };
    // Goes through all widgets of that name and looks for one that is shown, because a hidden one
    // may still be there under the same name.
    const auto saveShown = [&](QWidget *footer, const char *name) {
        QWidget *button = nullptr;
        for (QWidget *b : footer->findChildren<QWidget *>(name))
            if (b->isVisibleTo(footer))
                button = b;
        return button != nullptr;
    };

    clickAt(small, "form_save");
    // Two clicks gave one attempt. The first already put the loading box in the button's place,
    // before the save had ended.
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(saveShown(small, "form_save")) << "Save is not held while the save runs";
    EXPECT_TRUE(saveShown(small, "form_save_loading"));
    gate->complete();
    // Awaited, because the save resumes and the footer gives the button back through the event
    // loop.
    ASSERT_EVENTUALLY(saveShown(small, "form_save"));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(attempts, 1);

    // Refused: Save is back for the corrected value.
    valid = false;
    clickAt(small, "form_save");
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(saveShown(small, "form_save"));
    // Ends the save with valid set to false. The button has to come back all the same, or the user
    // could not try again, while the number of writes stays at 1.
    gate->complete();
    ASSERT_EVENTUALLY(saveShown(small, "form_save"));
    EXPECT_EQ(writes, 1);
    valid = true;
    clickAt(small, "form_save");
    EXPECT_EQ(attempts, 3);
    gate->complete();
    ASSERT_EVENTUALLY(writes == 2);

    // The form's own busy state holds Save until the form ends it.
    clickAt(wide, "form_primary");
    // Here the action is a plain call that returns at once, so what holds the button is the busy
    // state the form has set. It lasts until the form ends it.
    EXPECT_EQ(wideAttempts, 1);
    EXPECT_FALSE(saveShown(wide, "form_primary"));
    wide->setBusy(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(saveShown(wide, "form_primary"));
}

// Gives today's date as an argument, so the labels do not depend on the day the test runs.
TEST(DateHeaders, SameDayLabelsAndReturnNote)
{
    activeLanguageObs().set(AppLanguage::English);
    const QDate today(2026, 3, 5);
    EXPECT_TRUE(DailyDateHeader::sameDay(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59))));
    // The two moments are one minute apart but lie on different days, so the comparison has to go
    // by date and not by the time between them.
    EXPECT_FALSE(DailyDateHeader::sameDay(QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(-1), QTime(23, 59))));
    EXPECT_EQ(DailyDateHeader::labelFor(QDateTime(today, QTime(10, 0)), today), QStringLiteral("Today"));
    EXPECT_EQ(DailyDateHeader::labelFor(QDateTime(today.addDays(-1), QTime(23, 0)), today), QStringLiteral("Yesterday"));
    // Two days back is no longer named and gets the full date. A day that lies ahead, such as 7
    // March below, is written out in the same way.
    EXPECT_EQ(DailyDateHeader::labelFor(QDateTime(QDate(2026, 3, 3), QTime()), today), QStringLiteral("Tue, 3 Mar 2026"));
    EXPECT_EQ(DailyDateHeader::labelFor(QDateTime(QDate(2026, 3, 7), QTime()), today), QStringLiteral("Sat, 7 Mar 2026"));
    const QDateTime src(QDate(2026, 3, 7), QTime(14, 5));
    // U+2066 and U+2069 isolate the date and time as a left-to-right run. Without them a
    // right-to-left sentence could reorder the parts, so the same pair is expected in all three
    // languages.
    EXPECT_EQ(ReturnSourceNote::textFor(src), QStringLiteral("Return of the invoice dated \u20662026-03-07 14:05\u2069"));
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(ReturnSourceNote::textFor(src), QStringLiteral("\u20662026-03-07 14:05\u2069 tarihli faturanın iadesi"));
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(ReturnSourceNote::textFor(src), QStringLiteral("مردود من فاتورة بتاريخ \u20662026-03-07 14:05\u2069"));
    // U+0663 is the Arabic-Indic three. The day here is the 3rd, so its absence shows that the
    // Arabic label writes the day in Latin digits.
    EXPECT_FALSE(DailyDateHeader::labelFor(QDateTime(QDate(2026, 3, 3), QTime()), today).contains(QChar(0x0663)));
}

// The day's pill reads in the language's order: its glyph, day and total follow one another from the
// reading side, none drawn over another (a gap in the pill is where a piece was not drawn).
TEST(DateHeaders, TheDaysPillLaysItsPiecesSideBySideInEitherDirection)
{
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic}) {
        // Sets the language and the layout direction together and before the header is built, so
        // the header is laid out for that direction from the start.
        useLanguageAndDirection(language);
        DailyDateHeader header(Clock::now(), 3070.83);
        header.resize(800, 54);
        // The dark ink of the glyph and the letters, across the pill's middle band.
        const std::vector<int> inked = inkedColumns(header.grab().toImage(), 20, 34);
        // A header drawn without any ink would have no gaps to measure, so that case ends the test
        // before front() and back() are used.
        ASSERT_FALSE(inked.empty());
        const int widestGap = widestInkGap(inked);
        // The pieces stand close together when they are laid out properly. If one were drawn over
        // another, its own place would stay empty and leave a gap of 12 pixels or more between
        // columns with ink.
        EXPECT_LT(widestGap, 12) << (language == AppLanguage::Arabic ? "right to left" : "left to right") << ": ink from " << inked.front()
                                 << " to " << inked.back();
    }
    useLanguageAndDirection(AppLanguage::English);
}
