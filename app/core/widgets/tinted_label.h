#pragma once

#include <QColor>
#include <QLabel>

// A label (text or icon) on a filled box with rounded corners: the pills, badges, tiles and initial
// circles of the kit. A radius below 0 rounds the ends fully.
class TintedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TintedLabel(QWidget *parent = nullptr) : QLabel(parent) { setAlignment(Qt::AlignCenter); }
    TintedLabel(const QString &text, QColor background, qreal radius, QWidget *parent = nullptr)
        : QLabel(text, parent), background_(background), radius_(radius)
    {
        setAlignment(Qt::AlignCenter);
    }

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(QColor color);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor background_;
    qreal radius_ = 0;
};
