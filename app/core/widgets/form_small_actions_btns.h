#pragma once

#include "core/widgets/form_action_buttons.h"

#include <QColor>
#include <QWidget>

#include <functional>

class CustomCrudBtn;
class QHBoxLayout;

// The Save and Cancel pair of forms, aligned to the end side. While loading, Save shows a spinner
// and Cancel does nothing.
class FormSmallActionsBtns : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QColor saveColor;        // invalid: the brand colour (a Save that acts never looks disabled)
        std::function<void()> onSave;
        std::function<void()> onCancel;   // none: closes the current dialog
        double desktopHorizontalPadding = 46;
        QColor saveTextColor;    // invalid: the card surface colour
        bool showCancel = true;
        bool expandSave = false;
        bool isLoading = false;
        // The save as a task, in onSave's place: Save stays held until it ends.
        std::function<QCoro::Task<void>()> onSaveTask;
    };
    explicit FormSmallActionsBtns(Args args, QWidget *parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return args_.isLoading; }
    double buttonPadding() const;

protected:
    void showEvent(QShowEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void rebuild();

    Args args_;
    QHBoxLayout *row_;
};
