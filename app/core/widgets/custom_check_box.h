#pragma once

#include <QAbstractButton>

#include <functional>

// A 26 × 26 check box that keeps no state of its own: it shows the value it is given and a tap
// calls onChanged with the opposite. Without a callback taps are ignored.
class CustomCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    using OnChanged = std::function<void(bool)>;
    explicit CustomCheckBox(bool value, OnChanged onChanged = {}, QWidget *parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    void setOnChanged(OnChanged onChanged) { onChanged_ = std::move(onChanged); }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    bool value_;
    OnChanged onChanged_;
};
