#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// Four digit boxes that behave as one field: typing moves on, Backspace clears and moves back,
// a paste spreads over the boxes. Reports the code assembled so far after every change.
class OtpCodeField : public QWidget {
    Q_OBJECT
public:
    explicit OtpCodeField(std::function<void(const QString &)> onChanged, int length = 4, QWidget *parent = nullptr);

    QString _code() const;
    QLineEdit *box(int i) const { return boxes_.value(i); }
    int length() const { return int(boxes_.size()); }

    // A change of box i to the text it would hold (its digit plus what was typed or pasted).
    void _onOtpChanged(int i, const QString &text);
    void _distribute(int start, const QString &text);
    void _setBox(int i, const QString &digit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *) override;

private:
    void focusBox(int i);
    void dropFocus(int i);

    std::function<void(const QString &)> onChanged_;
    QList<QLineEdit *> boxes_;
    QStringList _prev;
    bool focusedOnce_ = false;
};
