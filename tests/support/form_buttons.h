#pragma once

#include "core/styles/colors_manager.h"
#include "core/widgets/custom_crud_btn.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

// A form's Save acts, so it does not wear the pale grey of a control that does nothing (nor Cancel's).
inline void expectSaveLooksActive(QWidget *form)
{
    auto *save = form->findChild<CustomCrudBtn *>("form_save");
    auto *cancel = form->findChild<CustomCrudBtn *>("form_cancel");
    ASSERT_TRUE(save && cancel) << form->objectName().toStdString();
    EXPECT_NE(save->fillColor(), cancel->fillColor());
    EXPECT_NE(save->fillColor(), ColorsManager::grayScaleLight100());
}

// A double click where `button` is drawn in `window`, as a user makes it: the first click taps the
// button; `between` runs in the time between the two clicks (a quick save that ends and closes its
// dialog meanwhile); the second click, which comes as a double click, lands on whatever the window
// shows at that place by then.
inline void doubleClickWhereDrawn(QWidget *window, QWidget *button, const std::function<void()> &between = {})
{
    ASSERT_TRUE(button && button->isVisible());
    const QPoint at = button->mapTo(window, button->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    if (between)
        between();
    QWidget *under = window->childAt(at);
    if (!under)
        under = window;
    const QPointF local = QPointF(under->mapFrom(window, at));
    QMouseEvent second(QEvent::MouseButtonDblClick, local, under->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(under, &second);
    QMouseEvent release(QEvent::MouseButtonRelease, local, under->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(under, &release);
    QCoreApplication::processEvents();
}
