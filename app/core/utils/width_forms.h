#pragma once

#include <QList>
#include <QMargins>
#include <QObject>

#include <functional>

class QBoxLayout;
class QLayout;
class QWidget;

// The parts of a widget's content that differ between a desktop-wide window and a narrower one.
// Each part is set for the width class the content is built for and set again when the content is
// laid out for the other class (`setAll` over a page's content, as the page frame does when the
// window crosses the desktop width). The widgets themselves stay, with what was typed, picked and
// scrolled in them; nothing is read again.
class WidthForms : public QObject {
    Q_OBJECT
public:
    // The forms of this owner (made on the first call, for the given class; later calls keep the
    // class the forms have).
    static WidthForms &of(QWidget *owner, bool desktop);
    bool desktop() const { return desktop_; }

    // A step that sets a part for a class: run now and at every change of class.
    WidthForms &on(std::function<void(bool desktop)> step);
    // A step run only at a change of class (a part the build has already set).
    WidthForms &onChange(std::function<void(bool desktop)> step);

    // Shown on desktop-wide windows only.
    WidthForms &desktopOnly(QWidget *widget);
    // The layout's margins in each class.
    WidthForms &margins(QLayout *layout, QMargins desktop, QMargins narrow);
    // The same margins at the sides (and the given top and bottom) in each class.
    WidthForms &sides(QLayout *layout, int desktop, int narrow, int top = 0, int bottom = 0);
    // Adds a gap to the end of the layout, of the given length in each class.
    WidthForms &gap(QBoxLayout *layout, int desktop, int narrow);
    // Side by side on desktop-wide windows, one under the other otherwise.
    WidthForms &sideBySide(QBoxLayout *layout);
    // The font's pixel size in each class.
    WidthForms &pixelSize(QWidget *widget, int desktop, int narrow);

    // Sets every form of the widget and of the widgets inside it to the class.
    static void setAll(QWidget *root, bool desktop);

private:
    WidthForms(QWidget *owner, bool desktop);
    void set(bool desktop);

    bool desktop_;
    QList<std::function<void(bool)>> steps_;
};
