#pragma once

#include <QLabel>

// A small grey label over a card figure: two lines at most, bottom-aligned in a box two lines high, so
// that one- and two-line labels put their values on one level.
class PosCellLabel : public QLabel {
    Q_OBJECT
public:
    PosCellLabel(const QString &text, double size, QWidget *parent = nullptr);
    // Its height is fixed: the layouts around it need not ask it for a height per width.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The largest pixel size up to the given one at which the text stands whole in two lines of the width.
    static int fittingPixelSize(const QFont &font, const QString &text, int width, int height, int largest);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    int size_;
};
