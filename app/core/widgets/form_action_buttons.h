#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;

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
    };
    explicit FormActionButtons(Args args, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return args_.busy; }

private:
    void rebuild();

    Args args_;
    QHBoxLayout *row_;
};
