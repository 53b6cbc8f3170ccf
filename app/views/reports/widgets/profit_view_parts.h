#pragma once

// Small drawing parts shared by the profit views: the meaning colours, styled labels, dividers and
// the rounded bordered card frame.

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QLayout;
class QWidget;

// Profit, a margin of 0 or more, a favourable figure.
QColor profitGreen();
// A loss, a negative margin, an unfavourable figure.
QColor profitRed();
// Header icons, section icons, links and subtotals.
QColor profitAccent();
// The theme's main and secondary text colours.
QColor profitMainText();
QColor profitMutedText();

// A label in the given pixel size and weight, coloured when a colour is given.
QLabel *profitLabel(const QString &text, int pixelSize, int weight, QWidget *parent, const QColor &color = QColor());
// Sets a label's text colour.
void setLabelColor(QLabel *label, const QColor &color);
// A label that elides its text on one line to the width it is given.
QLabel *elidedLabel(const QString &text, int pixelSize, int weight, QWidget *parent, const QColor &color = QColor());
// Whether the profit views are laid out for a desktop-wide window: the window the widget sits in (or
// is, when shown), or the application's window for a widget not placed yet.
bool profitDesktop(const QWidget *w);


// A 1 px line in the separator colour.
QFrame *profitDivider(QWidget *parent);

// A full-width card with rounded corners, a 1 px border and the theme's card background.
class ProfitCardFrame : public QFrame {
    Q_OBJECT
public:
    explicit ProfitCardFrame(QWidget *parent = nullptr, double radius = 16);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double radius_;
};
