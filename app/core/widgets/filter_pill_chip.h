#pragma once

#include "core/widgets/app_tappable.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QVariantAnimation>

#include <functional>

class QLabel;

// A selectable pill of a filter bar: filled with the primary colour and a check mark when selected.
// The fill, the border and the inner margin change over an animation (150 ms unless given).
class FilterPillChip : public AppTappable {
    Q_OBJECT
public:
    FilterPillChip(const QString &label, bool selected, bool compact, std::function<void()> onTap, QWidget *parent = nullptr,
                   int animationMs = 150);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The look as drawn now (mid-animation values while it runs).
    QColor currentFill() const;
    QColor currentBorder() const;
    QMargins currentMargins() const;
    bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }
    int animationDuration() const { return animation_.duration(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Look {
        QColor fill, border;
        QMargins margins;
    };
    Look lookFor(bool selected) const;
    void applyContent();
    void applyMargins();

    bool selected_;
    bool compact_;
    QLabel *check_ = nullptr;
    QLabel *label_ = nullptr;
    Look from_, to_;
    QVariantAnimation animation_;
};
