#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QRadioButton;

// One selectable row of a list of choices: an optional leading icon (26 × 20), the label and, at the
// end side, a radio button; the row of the group's current value has a 1.5 border in the primary
// colour. A tap anywhere on the row, or on the radio, calls onChanged with the row's value.
class CustomReasonDelete : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString label;
        std::optional<double> fontSize;  // 12 when not given
        std::optional<QColor> textColor;
        std::optional<QString> icon;
        QVariant value;
        QVariant groupValue;
        std::function<void(const QVariant &)> onChanged;
    };
    explicit CustomReasonDelete(Args args, QWidget *parent = nullptr);

    bool selected() const;
    QString label() const { return args_.label; }
    QVariant value() const { return args_.value; }
    void setGroupValue(const QVariant &groupValue);
    QRadioButton *radio() const { return radio_; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void choose();
    Args args_;
    QRadioButton *radio_ = nullptr;
};
