#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

// A tappable number chip (page numbers, quantities).
class CustomNumberWidget : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString text;
        QColor selectedColor = QColor::fromRgba(0xFF0277BF);
        bool isSelected = false;
        bool isBordered = false;
        std::function<void()> onTap;
        double fontSize = 20;
        double horizontalPadding = 14;
        bool isHighlighted = false;
    };
    explicit CustomNumberWidget(Args args, QWidget *parent = nullptr);
    QColor background() const;
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QFont chipFont() const;
    Args args_;
};
