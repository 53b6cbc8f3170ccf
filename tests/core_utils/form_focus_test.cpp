/*
 * Shows real windows of form fields, sends them key presses and checks which field holds the focus
 * afterwards. Form builds such a window from grid cells, and the tests press Return in it or ask
 * the shared FormFocusGroup::root() for a field's neighbours. The row rule is checked apart from
 * the group, on plain line edits given to orderFormFocusMembers. Windows have to be shown and
 * exposed first, since the order rests on geometry and visibility, and what settles later is
 * polled with ASSERT_EVENTUALLY.
 */
#include "qt_printers.h"
#include "core/forms/app_text_form_field.h"
#include "core/forms/form_focus_group.h"
#include "core/utils/date_input_formatter.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "support/eventually.h"

#include <gtest/gtest.h>

namespace {

// A form window with fields placed by a grid: (row, column) per field.
struct Form {
    // A cell's x() is the row and y() the column, so {1, 0} is the first column of the second row.
    // Options are matched to cells by index; a field past the end of that list gets default
    // options.
    explicit Form(Qt::LayoutDirection direction, const QList<QPoint> &cells, QList<AppTextFormField::Options> options = {})
    {
        window.setLayoutDirection(direction);
        auto *grid = new QGridLayout(&window);
        for (int i = 0; i < cells.size(); ++i) {
            auto *field = new AppTextFormField(i < options.size() ? options[i] : AppTextFormField::Options{}, &window);
            field->setObjectName(QStringLiteral("field%1").arg(i));
            grid->addWidget(field, cells[i].x(), cells[i].y());
            fields << field;
        }
        window.resize(600, 300);
        window.show();
        // Widgets get keyboard focus only in the active window, so hasFocus() would stay false
        // without this.
        QApplication::setActiveWindow(&window);
        // EXPECT rather than ASSERT, because googletest's fatal macros return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void enterIn(int i)
    {
        fields[i]->setFocus();
        QTest::keyClick(fields[i], Qt::Key_Return);
    }
    // Owns the fields as their parent; the list below holds plain pointers that are valid as long
    // as this window lives.
    QWidget window;
    QList<AppTextFormField *> fields;
};

} // namespace

TEST(FormFocus, EnterFollowsReadingOrderInBothDirections)
{
    {
        // Two cells in row 0 and one in row 1: Enter must go leftwards along the row before it
        // goes down. The block destroys this window before the left-to-right one is shown.
        Form rtl(Qt::RightToLeft, {{0, 0}, {0, 1}, {1, 0}});
        // In a right-to-left grid column 0 is on the right.
        ASSERT_GT(rtl.fields[0]->mapToGlobal(QPoint()).x(), rtl.fields[1]->mapToGlobal(QPoint()).x());
        rtl.enterIn(0);
        EXPECT_TRUE(rtl.fields[1]->hasFocus());
        rtl.enterIn(1);
        EXPECT_TRUE(rtl.fields[2]->hasFocus());
    }
    Form ltr(Qt::LeftToRight, {{0, 0}, {0, 1}});
    ltr.enterIn(0);
    EXPECT_TRUE(ltr.fields[1]->hasFocus());
}

TEST(FormFocus, LastFieldGivesUpFocusAndShowsDone)
{
    Form form(Qt::LeftToRight, {{0, 0}, {1, 0}});
    ASSERT_EVENTUALLY(form.fields[1]->focusField()->isLastField());
    EXPECT_EQ(form.fields[1]->resolvedAction(), FormFocusAction::done);
    EXPECT_EQ(form.fields[0]->resolvedAction(), FormFocusAction::next);
    form.enterIn(1);
    EXPECT_FALSE(form.fields[1]->hasFocus());
    EXPECT_FALSE(form.fields[0]->hasFocus()); // no wrap-around
}

TEST(FormFocus, DisabledHiddenAndSubmittingFieldsAreSkippedOrStay)
{
    AppTextFormField::Options disabled;
    disabled.enabled = false;
    QString submitted;
    AppTextFormField::Options ownSubmit;
    // The callback writes to submitted by reference, so submitted is declared before the form and
    // outlives it.
    ownSubmit.onFieldSubmitted = [&submitted](const QString &t) { submitted = t; };
    // Field 1 is disabled and field 2 handles its own submit, so Enter in field 0 must pass over 1
    // and land on 2.
    Form form(Qt::LeftToRight, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{}, disabled, ownSubmit, {}});
    form.enterIn(0);
    EXPECT_TRUE(form.fields[2]->hasFocus());
    form.fields[2]->setText(QStringLiteral("x"));
    form.enterIn(2);
    EXPECT_EQ(submitted, QStringLiteral("x"));
    EXPECT_TRUE(form.fields[2]->hasFocus()); // its own callback: it does not advance

    // A field not laid out is not in the order; once shown it is found.
    form.fields[3]->hide();
    // Enrolling the hidden field makes it known to the group, so the null after field 2 comes from
    // its being hidden and not from its being absent.
    FormFocusGroup::root().enrol(form.fields[3]);
    EXPECT_EQ(FormFocusGroup::root().nextAfter(form.fields[0]), form.fields[2]);
    EXPECT_EQ(FormFocusGroup::root().nextAfter(form.fields[2]), nullptr);
    form.fields[3]->show();
    ASSERT_EVENTUALLY(form.fields[3]->isVisible());
    EXPECT_EQ(FormFocusGroup::root().nextAfter(form.fields[2]), form.fields[3]);
    EXPECT_EQ(FormFocusGroup::root().previousBefore(form.fields[2]), form.fields[0]);
}

TEST(FormFocus, RowsFormByHalfOverlap)
{
    QWidget window;
    window.resize(400, 200);
    // Sets exact pixel geometry with no layout, so that the overlaps can be worked out by hand.
    auto place = [&window](int x, int y, int h) {
        auto *w = new QLineEdit(&window);
        w->setGeometry(x, y, 80, h);
        return w;
    };
    QLineEdit *a = place(200, 10, 30);  // anchor
    QLineEdit *b = place(10, 14, 30);   // overlaps 26 of 30: same row, to the left
    // It overlaps b, which spans 14 to 44, by 14 of 30, so it stays under half against either
    // field of the first row.
    QLineEdit *c = place(100, 30, 30);  // overlaps 10 of 30: next row
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FormFocusMember ma{a, &window, true}, mb{b, &window, true}, mc{c, &window, true};
    // The members are passed out of order, so the result cannot come from the input order. Sorting
    // by x alone would put c between b and a.
    const QList<FormFocusMember *> order = orderFormFocusMembers({&mc, &ma, &mb});
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order[0], &mb);
    EXPECT_EQ(order[1], &ma);
    EXPECT_EQ(order[2], &mc);
}

TEST(FormFocus, DialogFieldsAreOrderedApart)
{
    Form form(Qt::LeftToRight, {{0, 0}, {1, 0}});
    // Declared after form, so it is destroyed first; otherwise the parent window would delete an
    // object that lives on the stack.
    QDialog dialog(&form.window);
    auto *layout = new QVBoxLayout(&dialog);
    auto *first = new AppTextFormField(AppTextFormField::Options{}, &dialog);
    auto *second = new AppTextFormField(AppTextFormField::Options{}, &dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(FormFocusGroup::root().nextAfter(first), second);
    EXPECT_EQ(FormFocusGroup::root().nextAfter(second), nullptr);
    EXPECT_EQ(FormFocusGroup::root().nextAfter(form.fields[0]), form.fields[1]);
}

TEST(FormFocus, FormattersRunWhileTypingAndRevealScrolls)
{
    AppTextFormField::Options date;
    date.inputFormatters = {&DateInputFormatter::formatEditUpdate};
    // Ten characters is the length of 25/12/2025, so the eight typed digits pass only once the
    // formatter has put in both slashes.
    date.validator = [](const QString &t) -> std::optional<QString> {
        return t.size() == 10 ? std::nullopt : std::optional<QString>(QStringLiteral("bad"));
    };
    QScrollArea area;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *top = new AppTextFormField(date);
    layout->addWidget(top);
    // Far taller than the 200-pixel area, so the lower field starts out of view and focusing it
    // has to scroll.
    layout->addSpacing(1200);
    auto *below = new AppTextFormField(AppTextFormField::Options{});
    layout->addWidget(below);
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(300, 200);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    top->setFocus();
    QTest::keyClicks(top, QStringLiteral("25122025"));
    EXPECT_EQ(top->text(), QStringLiteral("25/12/2025"));
    EXPECT_EQ(top->validate(), std::nullopt);
    QTest::keyClick(top, Qt::Key_Return);
    EXPECT_TRUE(below->hasFocus());
    ASSERT_EVENTUALLY(area.verticalScrollBar()->value() > 0);
    // The value is read only when no animation is left on the bar; a reading taken on the way
    // would differ from the later one.
    ASSERT_EVENTUALLY(area.verticalScrollBar()->findChildren<QPropertyAnimation *>().isEmpty()); // settled
    const int scrolled = area.verticalScrollBar()->value();
    // In viewport coordinates the field is fully visible when its top is at least 0 and its bottom
    // is within the viewport's height.
    const QPoint at = below->mapTo(area.viewport(), QPoint());
    EXPECT_GE(at.y(), 0);
    EXPECT_LE(at.y() + below->height(), area.viewport()->height());
    revealFocusedField(below); // fully visible now: nothing moves
    // Lets posted events run, so that a scroll started late would still be caught below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.verticalScrollBar()->findChildren<QPropertyAnimation *>().isEmpty());
    EXPECT_EQ(area.verticalScrollBar()->value(), scrolled);
}
