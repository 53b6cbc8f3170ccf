#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;

// A tappable row of an SVG icon and a text, with the pointing cursor while it has a tap action. The text
// wraps within the row. Every setting has the default the settings and report pages expect.
class IconText : public AppTappable {
    Q_OBJECT
public:
    struct Options {
        std::optional<QColor> iconColor;  // default: the themed dark grey
        int iconWidth = 17;
        int iconHeight = 17;
        std::optional<double> gap;        // default: 5 scaled width units
        std::optional<double> fontSize;   // default: the small body size
        int fontWeight = 500;
        Qt::Alignment textAlignment = Qt::AlignHCenter;
        Qt::Alignment rowAlignment = Qt::AlignHCenter;
    };

    // `iconName` is an asset path ("assets/icons/info-circle.svg") or a bare icon name ("info-circle").
    IconText(Callback onTap, QString text, QString iconName, QWidget *parent = nullptr);
    IconText(Callback onTap, QString text, QString iconName, Options options, QWidget *parent = nullptr);

    QString text() const { return text_; }
    QString iconName() const { return iconName_; }
    QLabel *textLabel() const { return textLabel_; }
    QLabel *iconLabel() const { return iconLabel_; }

    static constexpr double kSmallBodySize = 12;

private:
    QString text_;
    QString iconName_;
    QLabel *iconLabel_ = nullptr;
    QLabel *textLabel_ = nullptr;
};
