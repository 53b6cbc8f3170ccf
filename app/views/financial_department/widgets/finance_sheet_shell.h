#pragma once

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <QLabel>

// The frame of a finance form shown in a sheet or dialog: on desktop windows the title and the content
// at their own height; on narrower windows a drag handle at the top and the whole at most 85 % of the
// window high. The content scrolls when it is taller.
class FinanceSheetShell : public QWidget {
    Q_OBJECT
public:
    FinanceSheetShell(QString title, QWidget *content, QWidget *parent = nullptr);
    QWidget *content() const { return content_; }
    bool hasDragHandle() const { return handle_->isVisibleTo(this); }

protected:
    void showEvent(QShowEvent *) override;

private:
    void limitHeight();
    QWidget *content_;
    QWidget *handle_ = nullptr;
};

// The caption above a field of a finance form: bold, size 12, a small gap below.
class FinanceFieldLabel : public QLabel {
    Q_OBJECT
public:
    explicit FinanceFieldLabel(const QString &caption, QWidget *parent = nullptr);
};

// A read-only date field: the day as yyyy-MM-dd, or the hint in grey; a tap opens the calendar with the
// days from 1 January 2000 to today, right to left in every language. The picked day goes to the
// callback; the field keeps no value of its own (the form sets it back with setValue).
class FinanceDateField : public QFrame {
    Q_OBJECT
public:
    using OnChanged = std::function<void(QDate)>;
    FinanceDateField(std::optional<QDate> value, OnChanged onChanged, QString hint, QWidget *parent = nullptr);
    void setValue(std::optional<QDate> value);
    std::optional<QDate> value() const { return value_; }
    QString shownText() const;
    // Opens the picker (what a tap does).
    void pick();
    static QDate firstDay() { return QDate(2000, 1, 1); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    std::optional<QDate> value_;
    OnChanged onChanged_;
    QString hint_;
    QLabel *text_ = nullptr;
};

// The tinted total line at the top of a finance list: the title on the start side, the value on the end side.
class FinanceTotalBanner : public QFrame {
    Q_OBJECT
public:
    FinanceTotalBanner(const QString &title, const QString &value, QColor color, QWidget *parent = nullptr);
    QString valueText() const;
    void setValueText(const QString &value);

private:
    QLabel *value_ = nullptr;
};
