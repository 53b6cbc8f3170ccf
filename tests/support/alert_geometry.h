#pragma once

// Whether a control of a dialog shown by CustomAlertMixin::showAlert stands whole on the window:
// inside the dialog's card and the window, and in sight (not scrolled away); the card itself does not
// scroll, only the dialog's own part between its title and its buttons may.

#include "core/widgets/modal_layer.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

inline void expectWholeInAlert(QWidget &window, QWidget *control, const char *what)
{
    ASSERT_NE(control, nullptr) << what;
    EXPECT_TRUE(control->isVisible()) << what;
    ModalLayer *layer = ModalLayer::of(control);
    ASSERT_NE(layer, nullptr) << what;
    QWidget *card = layer->findChild<QWidget *>("alert_card");
    auto *scroll = layer->findChild<QScrollArea *>("alert_scroll");
    ASSERT_TRUE(card && scroll) << what;
    const auto onWindow = [&window](const QWidget *w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    // The layer lays the card out again some event-loop turns after a dialog's rows change.
    QTest::qWaitFor([&] { return onWindow(card).contains(onWindow(control)) && !scroll->verticalScrollBar()->isVisible(); }, 2000);
    const QRect at = onWindow(control), inCard = onWindow(card), inView = onWindow(scroll->viewport());
    EXPECT_TRUE(inCard.contains(at)) << what << " at " << at.y() << "+" << at.height() << ", card " << inCard.y() << "+" << inCard.height();
    EXPECT_TRUE(inView.contains(at)) << what << " at " << at.y() << "+" << at.height() << ", view " << inView.y() << "+" << inView.height();
    EXPECT_TRUE(window.rect().contains(at)) << what;
    // No part of the whole card lies under the fold.
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << what;
    // Nor under a scrolled part of the dialog's own: the control is in sight in each scroll view around it.
    for (QWidget *p = control->parentWidget(); p && p != card; p = p->parentWidget())
        if (auto *view = qobject_cast<QScrollArea *>(p))
            EXPECT_TRUE(onWindow(view->viewport()).contains(at)) << what << " is scrolled out of " << view->objectName().toStdString();
}
