#pragma once

#include <QCheckBox>
#include <QColor>

// An on/off switch: a rounded track with a round knob at its end side (mirrored in right-to-left
// layouts), followed by its text. It is a check box underneath, so `setChecked`, `toggled` and the
// keyboard work as for one; `scale` shrinks the track and knob (1 gives a 52 × 32 track).
class AppSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit AppSwitch(QWidget *parent = nullptr);
    explicit AppSwitch(const QString &text, QWidget *parent = nullptr);

    void setActiveColor(const QColor &color);
    QColor activeColor() const { return active_; }
    // The track and knob while off; invalid colours keep the grey track and the white knob.
    void setInactiveColors(const QColor &track, const QColor &knob);
    QColor inactiveTrackColor() const { return inactiveTrack_; }
    QColor inactiveKnobColor() const { return inactiveKnob_; }
    void setScale(double scale);
    double scale() const { return scale_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &) const override { return true; }

private:
    QSize trackSize() const;
    static constexpr int kTextGap = 8;
    QColor active_;
    QColor inactiveTrack_;
    QColor inactiveKnob_;
    double scale_ = 1.0;
};
