#pragma once

#include <QCoroTask>
#include <QString>
#include <QTime>
#include <QWidget>

#include <optional>

class QSpinBox;

// A 24-hour time picker in an in-window sheet: hours 0–23 and minutes 0–59, opening on the given
// time. Gives the picked time, or none when it was closed without a choice.
class ShiftTimePicker : public QWidget {
    Q_OBJECT
public:
    explicit ShiftTimePicker(QTime initial, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<QTime>> pick(QWidget *context, QTime initial);
    // Where the picker opens for a field's text: its hours clamped to 0–23 and minutes to 0–59, or
    // now when the text is empty or not HH:MM.
    static QTime initialFor(const QString &text, QTime now);
    // Two-digit hours, ":" and two-digit minutes.
    static QString format(QTime time);

    QSpinBox *hours() const { return hours_; }
    QSpinBox *minutes() const { return minutes_; }

private:
    QSpinBox *hours_;
    QSpinBox *minutes_;
};
