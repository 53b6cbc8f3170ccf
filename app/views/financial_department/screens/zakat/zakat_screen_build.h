/*
 * Holds the shared constants, thin wrappers for routes and amounts, and small widget factories;
 * nothing here keeps changing state. container() and emptied() work as a pair: one makes a widget
 * with a vertical layout, the other clears that layout and returns it for refilling.
 */
#pragma once

// The small building steps and looks the zakat screen's sections share (its own sources only).

#include "core/helper/currency_helper.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/layout_clear.h"
#include "views/financial_department/screens/zakat/zakat_texts.h"

#include <QColor>
#include <QCoroTask>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace ZakatBuild {
// Compared with the width of the whole screen, not of one section.
inline constexpr int kWideFrom = 1200;
inline const QString kInfoIcon = QStringLiteral("info-circle");
inline const QString kWarningIcon = QStringLiteral("info_circle_fill");
inline const QColor kGreen = QColor::fromRgba(0xFF22A06B);
inline const QColor kOrange = QColor::fromRgba(0xFFF97316);

// The route is taken by value so that the coroutine owns its copy while it is suspended.
inline QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}

inline QString money(double value)
{
    return CurrencyHelper::formatAmount(value);
}

inline QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight300().name()));
    return line;
}

inline QPushButton *choiceButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    // Checking one button does not uncheck its neighbours; the code using them has to keep the
    // pair consistent.
    button->setAutoExclusive(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

inline QWidget *keyed(QWidget *widget, const QString &key)
{
    widget->setObjectName(key);
    return widget;
}

// Clears a container that is rebuilt as a whole.
inline QVBoxLayout *emptied(QWidget *container)
{
    // Expects a widget with a QVBoxLayout, as container() makes; with another layout the cast
    // gives null.
    auto *column = qobject_cast<QVBoxLayout *>(container->layout());
    clearLayout(column);
    return column;
}

inline QWidget *container(QWidget *parent, const QString &name = QString())
{
    auto *w = new QWidget(parent);
    if (!name.isEmpty())
        w->setObjectName(name);
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return w;
}
} // namespace ZakatBuild
