#pragma once

#include <QString>
#include <QValidator>

#include <optional>

class QLineEdit;

// What a field can hold. A field keeps only what its kind can hold and says, in the active language,
// why it refused the rest; nothing is dropped or changed without a word.
enum class InputKind {
    count,        // a whole number, never negative
    amount,       // a decimal number, never negative
    signedAmount, // a decimal number, a minus sign allowed in front
    phone,        // 7 to 15 digits, with "+", blanks and dashes between them
    taxId,        // letters, digits and dashes
};

class InputRule {
public:
    InputRule() = delete;
    // The longest numbers and texts the kinds hold.
    static constexpr int maxNumberDigits = 15;
    static constexpr int maxPhoneLength = 24;
    static constexpr int maxTaxIdLength = 20;

    // None when the text can stand in a field of this kind (also part way through typing: "", "-", "3."),
    // else the reason it cannot. Arabic-Indic digits count as digits.
    static std::optional<QString> refusal(InputKind kind, const QString &text);
    // Makes the field keep to the kind: a keystroke or paste the kind cannot hold is refused and the
    // reason is shown at the field while the user types on, until a deletion, an emptied field or a
    // value written by the program. A read-only field refuses without a word. Returns the validator.
    static class InputRuleValidator *attach(QLineEdit *field, InputKind kind);
    // The reason shown at the field now; empty when none.
    static QString shownRefusal(const QLineEdit *field);
    // Also writes each refusal into the message line a form keeps under the field, and hides the
    // line when the refusal goes.
    static void showRefusalsIn(QLineEdit *field, class QLabel *message);
    // The message a form shows under the field: its own check's answer, else the refusal that
    // stands; none for a read-only field.
    static std::optional<QString> messageOf(const QLineEdit *field, const std::optional<QString> &checked);
    // The message of a minus sign where a negative amount has no meaning.
    static QString negativeNotAllowed();
    // The message of a field that holds text but no number ("-" or "." alone).
    static QString notANumber();
};

class InputRuleValidator : public QValidator {
    Q_OBJECT
public:
    InputRuleValidator(InputKind kind, QObject *parent);
    InputKind kind() const { return kind_; }
    State validate(QString &input, int &pos) const override;
    // The reason of the last text refused; empty when the last one was accepted.
    QString lastReason() const { return lastReason_; }

signals:
    // A change was refused, with the reason in the active language (also for a value the program wrote).
    void refused(const QString &reason) const;
    // The reason shown at the field now changed: a refusal of the user's edit, or empty when it went.
    void refusalShown(const QString &reason);

private:
    InputKind kind_;
    mutable QString lastReason_;
};
