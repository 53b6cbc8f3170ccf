#pragma once

// What a new user types that a field may not take as it stands, and what each kind of field does with
// it when the form is saved: stored exactly as typed (read as a number where the field holds one, a
// decimal comma as the decimal mark) or the save refused with the field's own message, the field still
// showing what was typed and nothing written. No value is ever stored other than as typed.

#include "core/widgets/app_snack_bar.h"
#include "support/eventually.h"
#include "support/snack_record.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

// A field of money (money, signedMoney) takes two decimals at most; an amount of another kind any.
enum class TypedKind { amount, signedAmount, money, signedMoney, count, phone, taxId };

// The values, one a column of the table.
inline const QStringList &untidyValues()
{
    static const QStringList values{"-200", "12,5", "2a500", "1e12", "150.755", "0599abc777"};
    return values;
}

struct TypedOutcome {
    std::optional<double> number; // stored as this number
    std::optional<QString> text;  // stored as this text
    QString message;              // else: refused with this message (English)
    bool formDecides = false;     // stored as typed, or refused with the message the form shows
};

// One row a kind of field, one column a value of untidyValues().
inline TypedOutcome expectedOutcome(TypedKind kind, const QString &typed)
{
    const QString negative = "A negative value is not allowed here";
    const QString number = "Only a number can be entered here";
    const QString whole = "Only a whole number can be entered here";
    const QString phone = "A phone number holds only digits, +, blanks and dashes";
    const QString taxId = "A tax ID holds only Latin letters, digits and dashes";
    const int column = int(untidyValues().indexOf(typed));
    const auto stored = [](double n) { return TypedOutcome{n, std::nullopt, {}}; };
    const auto refused = [](const QString &m) { return TypedOutcome{std::nullopt, std::nullopt, m}; };
    const auto kept = [](const QString &t) { return TypedOutcome{std::nullopt, t, {}}; };
    switch (kind) {
    case TypedKind::amount:
    case TypedKind::signedAmount:
    case TypedKind::money:
    case TypedKind::signedMoney: {
        const bool signedKind = kind == TypedKind::signedAmount || kind == TypedKind::signedMoney;
        const bool money = kind == TypedKind::money || kind == TypedKind::signedMoney;
        // More decimals than money is kept with would be stored, listed and confirmed as three figures.
        const TypedOutcome row[] = {signedKind ? stored(-200) : refused(negative), stored(12.5), refused(number), refused(number),
                                    money ? refused("This field takes at most 2 decimals") : stored(150.755), refused(number)};
        return row[column];
    }
    case TypedKind::count: {
        const TypedOutcome row[] = {refused(negative), refused(whole), refused(whole), refused(whole), refused(whole), refused(whole)};
        return row[column];
    }
    case TypedKind::phone: {
        // "-200" holds only what a phone number may hold: the form's own check of a number decides.
        TypedOutcome dashes{std::nullopt, QStringLiteral("-200"), {}, true};
        const TypedOutcome row[] = {dashes, refused(phone), refused(phone), refused(phone), refused(phone), refused(phone)};
        return row[column];
    }
    case TypedKind::taxId: {
        const TypedOutcome row[] = {kept("-200"), refused(taxId), kept("2a500"), kept("1e12"), refused(taxId), kept("0599abc777")};
        return row[column];
    }
    }
    return {};
}

// One field of one form under the table.
struct TypedFieldCase {
    QString name;                                           // "Add Customer × Previous Balance"
    TypedKind kind;
    std::function<QWidget *()> open;                        // a fresh form, shown, its other fields valid
    std::function<QLineEdit *(QWidget *)> field;            // the field under test
    std::function<void(QWidget *)> save;                    // what the user does to save (a click on Save)
    std::function<int()> written;                           // the records the save writes, counted
    std::function<std::optional<QString>()> stored;         // the field's value in the newest record
    std::function<void(QWidget *)> close = nullptr;         // what is left open afterwards is closed
    std::function<QString(QWidget *)> shownMessage = nullptr; // the message shown at the field, when the form shows one
};

// The first value of the first row a query gives, as text (none without a row): rows(sql) runs it.
template <typename Rows>
std::function<std::optional<QString>()> firstValueOf(Rows rows, QString sql)
{
    return [rows, sql]() -> std::optional<QString> {
        const auto found = rows(sql);
        if (found.isEmpty() || found.first().isEmpty())
            return std::nullopt;
        return found.first().first().toString();
    };
}

// The text of the message line of this name under root, when it is shown.
inline std::function<QString(QWidget *)> messageLine(QWidget *root, const char *name)
{
    return [root, name](QWidget *) {
        auto *line = root->findChild<QLabel *>(QString::fromLatin1(name));
        return line && !line->isHidden() ? line->text() : QString();
    };
}

// A click on the form's Save where it is drawn: the button of this name, else the kit's Save of
// either footer.
inline void clickFormSave(QWidget *form, const char *button = nullptr)
{
    QCoreApplication::processEvents();
    QWidget *save = nullptr;
    const QList<const char *> names = button ? QList<const char *>{button} : QList<const char *>{"form_save", "form_primary"};
    for (const char *name : names)
        for (QWidget *w : form->findChildren<QWidget *>(QString::fromLatin1(name)))
            if (w->isVisibleTo(form))
                save = w;
    ASSERT_TRUE(save) << "no Save on " << form->objectName().toStdString();
    const QPointF at = QRectF(save->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, save->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(save, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, save->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(save, &release);
}

// After a click on Save: answers the question a form asks before it records, when it asks one
// (dialog() gives the open question or null; answer(it) confirms it).
template <typename Dialog, typename Answer>
inline void answerIfAsked(Dialog dialog, Answer answer)
{
    for (int turn = 0; turn < 20 && !dialog(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (auto *asked = dialog())
        answer(asked);
}

// Types each value of the table into each case's field, key by key, saves, and checks the outcome.
inline void runTypedValueTable(const QList<TypedFieldCase> &cases)
{
    for (const TypedFieldCase &c : cases) {
        for (const QString &typed : untidyValues()) {
            const std::string label = c.name.toStdString() + " × \"" + typed.toStdString() + "\"";
            SCOPED_TRACE(label);
            const TypedOutcome expected = expectedOutcome(c.kind, typed);
            QPointer<QWidget> form = c.open();
            ASSERT_TRUE(form) << label;
            QLineEdit *field = c.field(form);
            ASSERT_TRUE(field) << label;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, typed);
            // What was typed stays (a decimal comma is read as the point when the form saves).
            const QString shown = typed;
            EXPECT_EQ(field->text(), shown) << label << ": what was typed stays in the field";
            const int before = c.written();
            // No bar of the value before stays on screen: the same bar is not shown again while it is,
            // and it may go before the table looks.
            if (AppSnackBarView *bar = AppSnackBar::currentBar())
                bar->closeNow();
            eventually([] { return !AppSnackBar::isShowing(); });
            SnackRecord snacks;
            c.save(form);
            const auto messageAtField = [&] { return form && c.shownMessage ? c.shownMessage(form) : QString(); };
            const QString danger = AppSnackBar::keyFor(AppSnackBarType::danger, QString(), std::nullopt).section('|', 0, 0);
            const auto dangerShown = [&] {
                for (const QString &key : snacks.keys())
                    if (key.section('|', 0, 0) == danger)
                        return true;
                return false;
            };
            // The save is decided: something was written, or a refusal was said (a bar, or the line
            // under the field when the form says it there).
            const QString expectedBar = AppSnackBar::keyFor(AppSnackBarType::danger, expected.message, std::nullopt);
            // A bar on screen may go while the test waits on: every bar seen on screen from the save on
            // is kept.
            QSet<QString> barsOnScreen;
            const auto lookAtTheBar = [&] {
                const auto key = AppSnackBar::currentKey();
                if (AppSnackBar::isShowing() && key)
                    barsOnScreen.insert(*key);
            };
            eventually([&] {
                lookAtTheBar();
                return c.written() != before || dangerShown() || barsOnScreen.contains(expectedBar) ||
                       (!expected.message.isEmpty() && messageAtField() == expected.message);
            });
            // A value the form stores as typed: its write is waited for (a busy machine lands it late,
            // and a late bar of the value before must not end the wait); else a few turns of the event
            // loop more, so that a write the save started has landed.
            if ((expected.number || expected.text) && !expected.formDecides)
                eventually([&] { return c.written() != before; });
            for (int turn = 0; turn < 20 && c.written() == before; ++turn) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                lookAtTheBar();
            }
            const bool wrote = c.written() != before;
            // A refusal is said with the field's message: in a bar, or under the field.
            const auto refusedWith = [&](const QString &message) {
                const QString key = AppSnackBar::keyFor(AppSnackBarType::danger, message, std::nullopt);
                lookAtTheBar();
                return snacks.take(key) || barsOnScreen.contains(key) || (!message.isEmpty() && messageAtField() == message);
            };
            if (expected.number || expected.text) {
                if (expected.formDecides && !wrote) {
                    const QString formMessage = messageAtField();
                    EXPECT_FALSE(formMessage.isEmpty()) << label << ": a refusal says why at the field";
                    EXPECT_TRUE(refusedWith(formMessage)) << label << ": " << snacks.keys().join(" | ").toStdString();
                } else {
                    EXPECT_TRUE(wrote) << label << ": stored; snacks " << snacks.keys().join(" | ").toStdString()
                                       << "; at the field: " << messageAtField().toStdString();
                    const auto matches = [&](const std::optional<QString> &value) {
                        if (!value)
                            return false;
                        if (!expected.number)
                            return *value == *expected.text;
                        bool ok = false;
                        const double n = value->toDouble(&ok);
                        return ok && std::abs(n - *expected.number) < 1e-9;
                    };
                    // A form may write the rest of the record a moment after its first row.
                    if (wrote)
                        eventually([&] { return matches(c.stored()); });
                    const std::optional<QString> value = c.stored();
                    EXPECT_TRUE(matches(value)) << label << ": stored " << value.value_or("nothing").toStdString();
                }
            } else {
                EXPECT_FALSE(wrote) << label << ": nothing is written while the field shows an error";
                EXPECT_TRUE(refusedWith(expected.message))
                    << label << ": " << snacks.keys().join(" | ").toStdString() << "; at the field: " << messageAtField().toStdString();
                if (form) {
                    EXPECT_EQ(field->text(), shown) << label << ": what was typed is still there to correct";
                    EXPECT_TRUE(field->hasFocus()) << label << ": the field that stops the save takes the focus";
                    if (c.shownMessage)
                        EXPECT_EQ(c.shownMessage(form), expected.message) << label << ": the message stands at the field";
                }
            }
            if (c.close)
                c.close(form);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
