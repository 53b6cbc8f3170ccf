#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QHBoxLayout;

// The save of a footer's Save. One given as a task holds Save from the first click until the task
// ends: the footer shows busy at once, so a second click finds nothing to press, and when the save
// ends with the form still open (refused, failed) Save is back. One given as a call has ended when it
// returns; a form that goes on after it makes the footer busy itself.
namespace FormSave {
void run(QObject *footer, const std::function<void()> &save, const std::function<QCoro::Task<void>()> &saveTask,
         const std::function<void(bool)> &showBusy);
}

// The place of a form's save button while it saves: the button's colour at 60 % with corners of 8
// and a 16 px spinner; nothing there can be tapped.
class FormBusyBox : public QWidget {
public:
    FormBusyBox(QColor fill, QColor spinner, int horizontalPadding, bool expand, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor fill_;
};

// The footer of add and edit forms: the primary action and the cancel action side by side, of equal
// width with a gap of 10, the primary first in the reading direction. While busy the primary button
// becomes a dimmed box with a small spinner and Cancel does nothing.
class FormActionButtons : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::function<void()> onPrimary;
        std::function<void()> onCancel;
        QString primaryLabel;
        QString cancelLabel;
        bool busy = false;
        QColor primaryColor;   // invalid: the theme's primary colour
        // The save as a task, in onPrimary's place: Save stays held until it ends.
        std::function<QCoro::Task<void>()> onPrimaryTask;
    };
    explicit FormActionButtons(Args args, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return args_.busy; }

private:
    void rebuild();

    Args args_;
    QHBoxLayout *row_;
};
