#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppTextFormField;
class QLabel;
class QToolButton;

// The typed day/month/year input with a calendar button, used by the period filter.
class PeriodDateField : public QWidget {
    Q_OBJECT
public:
    PeriodDateField(std::function<void()> onPick, std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    AppTextFormField *input() const { return input_; }
    QToolButton *pickButton() const { return pick_; }
    QString text() const;
    void setText(const QString &text);
    void setLabel(const QString &label);
    void setInvalid(bool invalid);
    bool isInvalid() const { return invalid_; }
    QString errorText() const;

protected:
    void changeEvent(QEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    void retranslate();

    AppTextFormField *input_ = nullptr;
    QToolButton *pick_ = nullptr;
    QLabel *label_ = nullptr;
    QLabel *error_ = nullptr;
    bool invalid_ = false;
};

// The separator a day-grouped list puts before the first entry of each day.
class DailyDateHeader : public QWidget {
    Q_OBJECT
public:
    explicit DailyDateHeader(QDateTime date, std::optional<double> amount = std::nullopt, QWidget *parent = nullptr);
    static bool sameDay(const QDateTime &a, const QDateTime &b);
    // "Today", "Yesterday" or the date as "EEE, d MMM y" in the active language.
    static QString labelFor(const QDateTime &date, const QDate &today);
    QString label() const;
    // The amount as shown; "…" while it is still being worked out.
    QString amountText() const;
    const QDateTime &date() const { return date_; }
    // Changes the amount in place; a pending one shows "…" until it is known.
    void setAmount(std::optional<double> amount, bool pending = false);

protected:
    void paintEvent(QPaintEvent *) override;
    QSize sizeHint() const override;

private:
    QDateTime date_;
    std::optional<double> amount_;
    bool pending_ = false;
};

// The tinted note naming the date of the invoice a return was started from.
class ReturnSourceNote : public QWidget {
    Q_OBJECT
public:
    ReturnSourceNote(QDateTime sourceDate, QColor accent, QWidget *parent = nullptr);
    static QString textFor(const QDateTime &sourceDate);
    QString text() const { return textFor(date_); }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QDateTime date_;
    QColor accent_;
    QLabel *label_ = nullptr;
};
