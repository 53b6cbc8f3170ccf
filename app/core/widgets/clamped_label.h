#pragma once

#include "core/styles/decoration.h"
#include "core/widgets/painted_text_widget.h"

#include <QColor>
#include <QHash>
#include <QStringList>
#include <QWidget>

// Wrapped plain text of at most maxLines lines, the last one ending in an ellipsis when the text
// goes on; optional line height as a factor of the font size.
class ClampedLabel : public PaintedTextWidget<QWidget> {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    ClampedLabel(QString text, int maxLines, QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    // The style's font and colour.
    void setTextStyle(const TextStyle &style);
    QColor color() const { return color_; }
    void setLineHeight(double factor);
    void setAlignment(Qt::Alignment a);
    // The lines as drawn at the given width (for tests and measuring).
    QStringList visibleLines(int width) const;

    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refont() override;
    double lineStep() const;
    // The lines at a width, laid out once per width until the text or the font changes (a list's
    // layout asks the same widths again and again).
    const QStringList &linesAt(int width) const;
    void forgetLines();

    QString text_;
    int maxLines_;
    QColor color_;
    double lineHeight_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    mutable QHash<int, QStringList> lines_;
    mutable double advance_ = -1;
};
