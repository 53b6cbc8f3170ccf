#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// The callout of a pie chart: a leader line (a 30 × 20 area painted by ArrowPainter in the colour,
// line length 24) beside a column of the title over the value and the suffix joined by a space. The
// row runs right to left when rightToLeft is set and left to right otherwise, whatever the language.
class BuildLabel : public QWidget {
    Q_OBJECT
public:
    BuildLabel(bool rightToLeft, QString title, QString value, QString suffix, QColor color, QWidget *parent = nullptr);

    bool isRightToLeft() const { return rightToLeft_; }
    QWidget *leader() const { return leader_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *valueLabel() const { return value_; }

private:
    bool rightToLeft_;
    QWidget *leader_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *value_ = nullptr;
};
