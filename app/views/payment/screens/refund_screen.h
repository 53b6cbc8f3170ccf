#pragma once

#include <QWidget>

#include <optional>

class LabeledTextField;
class QLabel;
class QPushButton;
class RefundScreenState;

// The refund of one payment: its details, the amount (the net amount proposed), notes and
// "Create returns".
class RefundScreen : public QWidget {
    Q_OBJECT
public:
    explicit RefundScreen(std::optional<QString> paymentId, QWidget *parent = nullptr);

    RefundScreenState *state() const { return state_; }
    LabeledTextField *amountField() const { return amount_; }
    LabeledTextField *notesField() const { return notes_; }
    QPushButton *createButton() const { return create_; }

private:
    void render();

    RefundScreenState *state_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *body_ = nullptr;
    LabeledTextField *amount_ = nullptr;
    LabeledTextField *notes_ = nullptr;
    QPushButton *create_ = nullptr;
};
