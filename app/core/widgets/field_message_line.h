#pragma once

#include <QLabel>

// The line under a form field that says what is wrong with its value. Its room is kept whether or
// not a message shows (hidden, it still takes its one line), and a message never widens the field's
// row: one longer than the line is cut with an ellipsis, the whole of it in the tooltip. So nothing
// below or beside the field moves when a message appears or goes, and a key typed or a click aimed
// at the next field lands there.
class FieldMessageLine : public QLabel {
    Q_OBJECT
public:
    explicit FieldMessageLine(QWidget *parent = nullptr);
    // For a message a form lays out by other means (a paragraph of its own): its room is kept while
    // it is hidden.
    static void keepRoomOf(QWidget *message);
    // Wears the error look of the window the line stands in (its size follows the window's width
    // class) from the start and whenever that class changes, whether or not a message shows: the
    // room kept is always the room a message takes.
    void wearErrorLook();

    // The text as drawn at the present width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int) const override { return -1; }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followErrorLook();

    bool errorLook_ = false;
    int lookOfDesktop_ = -1; // the width class the look was set for (-1: none yet)
};
