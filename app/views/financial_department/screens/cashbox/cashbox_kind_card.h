#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The card of one kind of money on the cash-box screen: emoji, label, optional hint, signed amount,
// and either a tap action or a body shown while expanded. The owner keeps expanded.
class CashboxKindCard : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString emoji;
        QString label;
        std::optional<QString> hint;
        double amount = 0;
        QWidget *body = nullptr;
        std::function<void()> onTap;
        bool expanded = false;
        std::function<void()> onToggle;
    };
    explicit CashboxKindCard(Args args, QWidget *parent = nullptr);
    // The amount line as shown: "−" below −0.005, the formatted absolute amount and "₪".
    QString amountText() const;
    // "▾" turning with a body, "‹"/"›" forward with only a tap action, else empty.
    QString endMark() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Args args_;
    QWidget *head_ = nullptr;
    QLabel *end_ = nullptr;
};
