#pragma once

// A 1280×720 test window holding the navigator's page stack and the snack bars, shown.

#include "core/routers/app_navigator.h"
#include "core/widgets/app_snack_bar.h"

#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

inline QStackedWidget *showPageStackWindow(QWidget &window)
{
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    AppNavigator::setStack(stack);
    AppSnackBar::setDefaultHost(&window);
    window.show();
    return stack;
}
