#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

// Setters that leave a widget alone when it already shows the value. A style sheet set again
// restyles the widget even when it is the same, and a text or tool tip set again can lay it out
// again: screens that re-render on every change go through these.
inline void restyle(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

inline void putLabel(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

inline void putButtonText(QAbstractButton *button, const QString &text)
{
    if (button->text() != text)
        button->setText(text);
}

inline void putToolTip(QWidget *widget, const QString &text)
{
    if (widget->toolTip() != text)
        widget->setToolTip(text);
}

// The text colour of a label or a button through its palette, for widgets that go without a style
// sheet of their own.
inline void putTextColor(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    if (p.color(QPalette::WindowText) == color && p.color(QPalette::ButtonText) == color)
        return;
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}
