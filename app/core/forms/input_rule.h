#pragma once

#include <QString>
#include <QValidator>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;

// What a field can hold. A field keeps what the user typed, as typed; a text its kind cannot hold is
// shown with the reason, in the active language, under or at the field, and the form refuses to save
// while one stands. Nothing is dropped or changed without a word.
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
    // The decimals an amount of money is kept with.
    static constexpr int moneyDecimals = 2;

    // None when the text can stand in a field of this kind (also part way through typing: "", "-", "3."),
    // else the reason it cannot. Arabic-Indic digits count as digits; in a field of decimals a comma is
    // the decimal mark, but not in "1,000", which may be a thousand.
    static std::optional<QString> refusal(InputKind kind, const QString &text);
    // The text as a field of this kind keeps it: Arabic-Indic digits as ASCII and the typographic minus
    // as "-". Nothing else changes (a decimal comma becomes the point when the form saves).
    static QString normalised(InputKind kind, const QString &text);
    // Holds the field to the kind: what the user types stays as typed; while the text is one the kind
    // cannot hold, the reason is shown at the field (and in the line under it, see showRefusalsIn),
    // in the active language, until the text can stand or the program writes a value. A read-only
    // field says nothing. Returns the validator.
    static class InputRuleValidator *attach(QLineEdit *field, InputKind kind);
    // The reason shown at the field now, in the active language; empty when none.
    static QString shownRefusal(const QLineEdit *field);
    // Why the form may not save what the user typed in this field: the reason shown, or a number
    // left unfinished ("-" or "." alone). None for a read-only, disabled or hidden field, a field
    // without a rule, or a value the program wrote.
    static std::optional<QString> saveRefusal(const QLineEdit *field);
    // The first field of the form, in reading order, whose value may not be saved; none when all can.
    static QLineEdit *firstRefusedIn(const QWidget *form);
    // The one check every form runs before it writes: when a field's value may not be saved, it
    // takes the focus, its reason is shown, and the answer is true (the save stops, nothing written).
    // Else a decimal comma still in a field is read as the point, and the answer is false.
    static bool refuseSave(QWidget *form);
    // A decimal comma the user typed becomes the decimal point the form reads, written as an edit of
    // the user's so that whatever follows the field's edits sees it; not while the text cannot stand.
    static void readDecimalComma(QLineEdit *field);
    // The form a widget belongs to: the dialog it sits in, else its window.
    static QWidget *formAround(QWidget *widget);
    // Whether a value lies ten times or more away from the usual one (above or below it), as a
    // slipped decimal mark puts it. A usual value of 0 or less, or a value of 0, has no such scale.
    static bool farFromUsual(double value, double usual);
    // Asks whether a value far from the usual one is recorded as entered: true only when confirmed.
    static QCoro::Task<bool> confirmFarFromUsual(QWidget *context, QString entered, QString usual);
    // Also writes each refusal into the message line a form keeps under the field, and hides the
    // line when the refusal goes.
    static void showRefusalsIn(QLineEdit *field, class QLabel *message);
    // The message a form shows under the field: the refusal that stands, else its own check's
    // answer; none for a read-only field.
    static std::optional<QString> messageOf(const QLineEdit *field, const std::optional<QString> &checked);
    // A field of money takes at most this many decimals: a text with more is refused with its reason,
    // so that what is stored, listed and confirmed is the one figure typed.
    static void limitDecimals(QLineEdit *field, int decimals);
    static QString tooManyDecimals(int decimals);
    // The reason the field's validator finds in a text: its kind's, else its decimals'.
    static std::optional<QString> refusalIn(const class InputRuleValidator *validator, const QString &text);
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
    // The most decimals the field takes; -1 for no limit.
    int decimals() const { return decimals_; }
    void setDecimals(int decimals) { decimals_ = decimals; }
    // Every text is accepted as typed (a form refuses to save one that cannot stand); only the digits,
    // the minus sign and the decimal comma are put in the form the kind keeps.
    State validate(QString &input, int &pos) const override;

signals:
    // The reason shown at the field now changed: the user's text cannot stand, or empty when it can
    // again (or the program wrote a value).
    void refusalShown(const QString &reason);

private:
    InputKind kind_;
    int decimals_ = -1;
};
