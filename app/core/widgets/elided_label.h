#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One line of text cut with an ellipsis at its width instead of widening its row. It asks for the
// width of the whole text but takes less; while the text is cut, its tooltip holds the whole text.
class ElidedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return text_; }
    void setColor(const QColor &color);
    // The text as drawn at the present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text_; }
    // Never cut: the whole text or nothing shrinks it (short fixed words such as a status).
    void keepWhole();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void refreshToolTip();

    QString text_;
    QColor color_;
    bool whole_ = false;
};
