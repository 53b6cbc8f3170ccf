#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// How a derivation line relates to the running figure.
enum class ProfitStepKind { start, add, subtract, subtotal, total };

// One line of a profit derivation: for add and subtract lines the value is the amount added or
// subtracted, normally as a magnitude.
struct ProfitStep {
    QString label;
    double value = 0;
    ProfitStepKind kind = ProfitStepKind::start;
    std::optional<QString> hint;
    std::function<void()> onTap;
};

// An add line for a value of 0 or more, otherwise a subtract line with its magnitude.
ProfitStep signedProfitStep(const QString &label, double value);
// The value with one decimal and "%", or "—" when not defined or not a finite number.
QString formatMarginPercent(double value, bool defined = true);
// The sign drawn before a line of the kind: "", "+", "−" (U+2212) or "=".
QString profitStepSign(ProfitStepKind kind);

using ProfitMoneyFormat = std::function<QString(double)>;

// The lines of a derivation in a column, one per step, in order.
class ProfitDerivationList : public QWidget {
    Q_OBJECT
public:
    ProfitDerivationList(QList<ProfitStep> steps, ProfitMoneyFormat format, QWidget *parent = nullptr);
    const QList<ProfitStep> &steps() const { return steps_; }

private:
    QList<ProfitStep> steps_;
};

// The titled card of a derivation: the calculator title row, the optional hint line, the lines and
// the optional footnote.
class ProfitDerivationCard : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QList<ProfitStep> steps;
        ProfitMoneyFormat format;
        std::optional<QString> title; // none: the default title
        bool showHint = false;
        std::optional<QString> footnote;
    };
    explicit ProfitDerivationCard(Args args, QWidget *parent = nullptr);
    ProfitDerivationList *list() const { return list_; }
    static QString defaultTitle();
    static QString hintText();

private:
    ProfitDerivationList *list_ = nullptr;
};

// The frame of the profit breakdown sections: an accent icon, the bold title, an optional trailing
// text at the end of the title row, and the body under it.
class ProfitSectionCard : public QWidget {
    Q_OBJECT
public:
    ProfitSectionCard(QString icon, QString title, QWidget *body, std::optional<QString> trailing, QWidget *parent = nullptr);
};
