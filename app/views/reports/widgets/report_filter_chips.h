#pragma once

#include "models/money/bank_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The payment methods of an invoice's comma list ("cash,debt") as labels in the active language,
// joined by " + "; a method without a label stays as stored ("voucher"), and "-" stands for no method.
QString paymentBucketsLabel(const QWidget *context, const QString &value);

// The heading "Payment Method" and the toggle pills Cash, Bank and Debit for "cash", "bank" and
// "debt"; a tap toggles its token in a copy of the selection and reports the new list.
class PaymentMethodFilterChips : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(QStringList)>;
    PaymentMethodFilterChips(QStringList selected, OnChanged onChanged, QWidget *parent = nullptr);
    static QStringList toggled(QStringList selected, const QString &token);
};

// "All banks" and one compact pill per account of the pharmacy (accounts with an organisation bank
// account id), labelled with the bank, " — " and the account name; tapping the selected pill or "All banks"
// reports none, another pill its account id.
class BankFilterChips : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(std::optional<QString>)>;
    BankFilterChips(QList<BankModel> accounts, std::optional<QString> selected, OnSelected onSelected,
                    QWidget *parent = nullptr);
    static QString accountLabel(const BankModel &account);
};
