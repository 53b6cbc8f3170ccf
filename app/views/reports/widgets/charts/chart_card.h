#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
struct TextStyle;

// The card of the report chart cards: the shared card decoration (StyleHelper::buildBoxDecoration)
// around a column of parts, 16 px inside its edge.
class ChartCard : public QWidget {
    Q_OBJECT
public:
    explicit ChartCard(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return column_; }
    // The card's title label in the style, wrapping; the caller places it.
    QLabel *makeTitle(const QString &text, const TextStyle &style);
    // A semi-bold title of the given size in the theme's text colour.
    static TextStyle semiBoldTitle(double size);
    // A fixed gap of the given height in the column.
    void addGap(double height);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *column_ = nullptr;
};

// Holds one child at a width-to-height ratio, read when laid out (so it follows the window's class).
class AspectRatioBox : public QWidget {
    Q_OBJECT
public:
    AspectRatioBox(QWidget *child, std::function<double(const QWidget *)> ratio, QWidget *parent = nullptr);
    double ratio() const;
    QWidget *child() const { return child_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *child_;
    std::function<double(const QWidget *)> ratio_;
};
