#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

class LabeledTextField;
class QGridLayout;
class QLineEdit;

// What the cash, cheque and bank sections share: the form lends them its text controllers, the
// section shows fields bound to them, keeps "Remaining" current from the amount and the discount,
// and lays its fields out in pairs below 1200 pixels and in rows of three from 1200.
class PaymentSectionBase : public QWidget {
    Q_OBJECT
public:
    struct Rows {
        QList<QList<QWidget *>> narrow; // up to two per row; a lone widget takes the whole row
        QList<QList<QWidget *>> wide;   // up to three per row; a widget listed in `fullWidth` spans the row
        QList<QWidget *> fullWidth;
    };

    bool wideLayout() const { return wide_; }

    // Current balance − amount − discount, each text read as a number (surrounding blanks allowed;
    // empty or not a number counts as 0), with two decimals.
    static QString remainingText(const QString &balance, const QString &amount, const QString &discount);
    static double amountOf(const QString &text);

    ~PaymentSectionBase() override;
    // Detaches the remainder calculation from the form's amount and discount controllers; the form
    // calls it when it removes the section, the destructor in any case.
    void _detach();
    // How many sections keep a remainder calculation on this controller.
    static int remainderListenersOn(const QLineEdit *controller);

protected:
    PaymentSectionBase(QLineEdit *amount, QLineEdit *discount, QLineEdit *currentBalance, QLineEdit *remaining,
                       QWidget *parent);
    void setRows(Rows rows);
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The shared fields, each bound both ways to the form's controller.
    LabeledTextField *balanceField(QLineEdit *controller);
    LabeledTextField *moneyField(QLineEdit *controller, const QString &label, const QString &hint,
                                 const char *objectName);
    LabeledTextField *remainingField(QLineEdit *controller);
    LabeledTextField *readOnlyMoneyField(QLineEdit *controller, const QString &label, const char *objectName);
    LabeledTextField *notesField(QLineEdit *controller);
    LabeledTextField *textField(QLineEdit *controller, const QString &label, const QString &hint, bool numeric,
                                const char *objectName);

    static void bind(QLineEdit *shown, QLineEdit *controller) { bindControllers(shown, controller); }

public:
    // Keeps a shown field and a form controller on the same text, both ways.
    static void bindControllers(QLineEdit *shown, QLineEdit *controller);

protected:

private:
    void _calculateRemaining();
    void relayout(bool force);

    QPointer<QLineEdit> amount_, discount_, balance_, remaining_;
    QList<std::pair<const QLineEdit *, QMetaObject::Connection>> remainderListeners_; // the key only, never read
    Rows rows_;
    QGridLayout *grid_ = nullptr;
    bool wide_ = false;
    bool placed_ = false;
};
