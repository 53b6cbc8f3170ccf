#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <memory>

struct PartyStatement;

// Three boxes taking 2 : 5 : 2 of the width: account number, party name and currency, each a label
// chip above a value chip. An account without a number of its own shows "-".
class StatementHeaderBand : public QWidget {
    Q_OBJECT
public:
    StatementHeaderBand(QString accountLabel, QString accountNumber, QString nameLabel, QString name,
                        QString currencyLabel, QString currency, QWidget *parent = nullptr);
    void setTexts(QString accountLabel, QString accountNumber, QString nameLabel, QString name, QString currencyLabel,
                  QString currency);
    // The six chip texts as shown, label and value of each box in order.
    QStringList shownTexts() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString texts_[6];
};

// "Debit balance" (red) when the closing balance is 0 or more, else "Credit balance" (green), with
// the absolute amount and the pharmacy's currency symbol.
class StatementClosingLine : public QLabel {
    Q_OBJECT
public:
    explicit StatementClosingLine(const PartyStatement &statement, QWidget *parent = nullptr);
    void setStatement(const PartyStatement &statement);
    QColor textColor() const { return color_; }
    static QString textFor(const PartyStatement &statement);

protected:
    void changeEvent(QEvent *event) override;

private:
    void apply();
    QColor color_;
};
