#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>
#include <QString>

#include <functional>

// A small tinted icon button with a tooltip: the edit and delete actions of compact list cards.
class AppActionChip : public AppTappable {
    Q_OBJECT
public:
    AppActionChip(const QString &icon, QColor color, std::function<void()> onTap, const QString &tooltip, int iconSize = 18,
                  QWidget *parent = nullptr);

    QColor color() const { return color_; }

private:
    QColor color_;
};
