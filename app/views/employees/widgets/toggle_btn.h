#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

// An on/off switch drawn as an icon button. It shows the value it is given; a tap only calls the
// callback (the owner flips the value and sets it again). On is drawn in the given colour, green
// without one; off in the muted colour.
class ToggleBtn : public QAbstractButton {
    Q_OBJECT
public:
    ToggleBtn(bool value, std::function<void()> onTap, std::optional<QColor> color = std::nullopt,
              std::optional<double> size = std::nullopt, QWidget *parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    QColor onColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool value_;
    std::function<void()> onTap_;
    std::optional<QColor> color_;
    double size_;
};

// A switch followed by its label; the label wraps and is not itself tappable.
class CustomToggleText : public QWidget {
    Q_OBJECT
public:
    CustomToggleText(QString label, bool value, std::function<void()> onTap, QWidget *parent = nullptr);
    ToggleBtn *toggle() const { return toggle_; }
    QLabel *label() const { return label_; }

private:
    ToggleBtn *toggle_;
    QLabel *label_;
};
