#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>
#include <QString>

#include <optional>

// A small icon button: the icon in a rounded box, on desktop windows followed by a caption.
// Dimmed to 40 % when the enabled flag is given and off, or without the flag when it has no
// tap callback; a given callback runs on every tap.
class BtnWidget : public AppTappable {
    Q_OBJECT
public:
    struct Args {
        QString icon;
        QColor iconColor;      // invalid: 0xFF0277BF (also the caption colour)
        QColor borderColor;    // invalid: 0xFF0277BF
        bool bordered = false;
        QColor background;     // invalid: blueDegree100Color
        Callback onTap;
        int iconWidth = 24;
        int iconHeight = 24;
        int endMargin = 0;
        int verticalPadding = 11;
        int horizontalPadding = 11;
        QString label;
        std::optional<bool> enabled;
    };

    explicit BtnWidget(Args args, QWidget *parent = nullptr);
    bool isDimmed() const { return args_.enabled ? !*args_.enabled : !args_.onTap; }
    bool showsLabel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor iconColor() const;
    Args args_;
};
