#pragma once

#include <QEvent>
#include <QWidget>

// The frame of a widget that paints its own texts instead of holding labels: its height follows its
// width, and a change of font takes the texts' fonts and measures again (refont) and lays the widget
// out anew. Base is QWidget or a widget class of the kit.
template <class Base = QWidget>
class PaintedTextWidget : public Base {
public:
    using Base::Base;

    bool hasHeightForWidth() const override { return true; }

protected:
    // The font changed: the texts' fonts and what was measured with them follow it.
    virtual void refont() = 0;

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            refont();
            this->updateGeometry();
        }
        Base::changeEvent(event);
    }
};
