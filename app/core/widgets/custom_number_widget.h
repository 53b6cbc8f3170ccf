#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>

// A tappable number chip: filled with the selected colour when selected, amber when highlighted,
// the card colour otherwise; optionally bordered.
class CustomNumberWidget : public AppTappable {
    Q_OBJECT
public:
    struct Args {
        QString text;
        QColor selectedColor;  // invalid: 0xFF0277BF
        bool isSelected = false;
        bool hasBorder = false;
        Callback onTap;
        double fontSize = 20;
        double horizontalPadding = 14;
        bool isHighlighted = false;
    };

    explicit CustomNumberWidget(Args args, QWidget *parent = nullptr);
    void setArgs(Args args);
    const Args &args() const { return args_; }
    QString text() const { return args_.text; }
    bool isSelected() const { return args_.isSelected; }
    bool isHighlighted() const { return args_.isHighlighted; }
    QColor backgroundColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Args args_;
};
