#pragma once

#include <QDateTime>
#include <QFrame>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

// The "Paid via Visa card" switch of bank payments; it keeps no state of its own.
class VisaPaymentToggle : public QFrame {
    Q_OBJECT
public:
    VisaPaymentToggle(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    bool value() const { return value_; }
    QCheckBox *switchBox() const { return switch_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();
    bool value_;
    std::function<void(bool)> onChanged_;
    QLabel *text_ = nullptr;
    QCheckBox *switch_ = nullptr;
};

// The payment date of a form; orange with a note when it is not today.
class PaymentDateChip : public QWidget {
    Q_OBJECT
public:
    PaymentDateChip(QDateTime date, std::function<void()> onTap, QWidget *parent = nullptr);
    // True when the two dates fall on different calendar days.
    static bool isBackdated(const QDateTime &date, const QDateTime &reference);
    bool backdated() const { return backdated_; }
    QWidget *box() const { return box_; }
    QLabel *note() const { return note_; }
    QLabel *dateLabel() const { return date_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QDateTime dateValue_;
    std::function<void()> onTap_;
    bool backdated_ = false;
    QFrame *box_ = nullptr;
    QLabel *icon_ = nullptr;
    QLabel *caption_ = nullptr;
    QLabel *date_ = nullptr;
    QLabel *note_ = nullptr;
};

// Two form fields side by side of equal width, 12 apart, aligned at their bottom edges; the first
// alone when there is no second.
class PaymentFieldsRow : public QWidget {
    Q_OBJECT
public:
    PaymentFieldsRow(QWidget *first, QWidget *second = nullptr, int gap = 12, QWidget *parent = nullptr);
};
