#pragma once

#include <QStringList>
#include <QWidget>

// A chart axis label: the label at the value's whole-number index, centred and wrapping, at most
// 60 wide, 8 from the axis; nothing for an index outside the labels.
class BottomTitleWidget : public QWidget {
    Q_OBJECT
public:
    BottomTitleWidget(double value, QStringList labels, QWidget *parent = nullptr);
    // The label shown for a value, empty when none.
    static QString labelFor(double value, const QStringList &labels);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont labelFont() const;
    QString text_;
};
