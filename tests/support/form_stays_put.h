#pragma once

// A message that appears under a field moves nothing: the fields and buttons of the form stay where
// they were, the form is as wide as before without a sideways scroll bar, and a key typed into the
// next field, after a click where that field is drawn, lands there.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

struct FormPlaces {
    QMap<QObject *, QRect> places; // each visible widget of the form, in the window
    int width = 0;
    bool sidewaysScroll = false;
};

inline FormPlaces formPlacesOf(QWidget *form)
{
    FormPlaces p;
    QWidget *window = form->window();
    const auto note = [&](QWidget *w) {
        if (w->isVisibleTo(window))
            p.places.insert(w, QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    };
    for (QWidget *w : form->findChildren<QWidget *>())
        note(w);
    p.width = form->width();
    for (QScrollArea *area : form->findChildren<QScrollArea *>())
        p.sidewaysScroll = p.sidewaysScroll || area->horizontalScrollBar()->isVisible();
    return p;
}

// Types `typed` into field (its message then stands: message() is not empty), checks that nothing of
// form moved, then clicks next where it is drawn and types nextTyped through the window.
inline void expectNothingMovesWhenAMessageAppears(QWidget *form, QLineEdit *field, const QString &typed,
                                                  const std::function<QString()> &message, QLineEdit *next,
                                                  const QString &nextTyped)
{
    ASSERT_TRUE(form && field && next);
    // The next field in view, as the user sees it before typing.
    for (QWidget *w = next->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(next);
            break;
        }
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    const FormPlaces before = formPlacesOf(form);
    ASSERT_TRUE(before.places.contains(next)) << "the next field is not shown";
    EXPECT_FALSE(before.sidewaysScroll);
    field->setFocus();
    QTest::keyClicks(field, typed);
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    ASSERT_FALSE(message().isEmpty()) << "no message under the field";
    const FormPlaces after = formPlacesOf(form);
    EXPECT_EQ(after.width, before.width) << "the form widened";
    EXPECT_FALSE(after.sidewaysScroll) << "a sideways scroll bar appeared";
    for (auto it = before.places.cbegin(); it != before.places.cend(); ++it) {
        const QWidget *w = static_cast<QWidget *>(it.key());
        EXPECT_EQ(after.places.value(it.key()), it.value())
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " moved";
    }
    // The click aimed at the next field where it was drawn before the message, then the keys.
    const QPoint at = before.places.value(next).center();
    QWidget *window = form->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWindow *handle = window->windowHandle();
    ASSERT_TRUE(handle);
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget()) << "the click focused nothing";
    QTest::keyClicks(QApplication::focusWidget(), nextTyped);
    EXPECT_EQ(next->text(), nextTyped) << "the keys went to " << QApplication::focusWidget()->objectName().toStdString();
}
