/*
 * Renders payment methods as text and offers two groups of filter pills. The pills keep no
 * selection of their own: each callback captures the selection given at construction, works out
 * the new one and reports it to the caller. A changed selection therefore enters the next report
 * only when the group is built again with it. Labels are looked up when a group or text is built,
 * in the language active then.
 */
#include "views/reports/widgets/report_filter_chips.h"

#include "core/helper/bank_account_label.h"
#include "core/localization/app_language.h"
#include "core/utils/payment_method_match.h"
#include "core/widgets/filter_pill_chip.h"
#include "core/widgets/wrap_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct MethodPill {
    const char *token;
    QString label;
};

QList<MethodPill> methodPills()
{
    return {{"cash", tx(u"نقداً", u"Cash", u"Nakit")}, {"bank", tx(u"بنكي", u"Bank", u"Banka")},
            {"debt", tx(u"دين", u"Debit", u"Borç")}};
}

// The pills wrap onto further lines, 8 px apart both ways.
WrapLayout *pillRow(QWidget *parent = nullptr)
{
    auto *row = new WrapLayout(parent, 8, 8);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

// Maps each token to its label in the order tokensOf returns them. Several stored spellings share
// one label: "bank" and "bank_transfer" both read Bank, while "debt", "debit" and "customer" all
// read Debit.
QString paymentBucketsLabel(const QWidget *, const QString &value)
{
    QStringList labels;
    for (const QString &t : PaymentMethodMatch::tokensOf(value)) {
        if (t == QLatin1String("cash"))
            labels << tx(u"نقداً", u"Cash", u"Nakit");
        else if (t == QLatin1String("bank") || t == QLatin1String("bank_transfer"))
            labels << tx(u"بنكي", u"Bank", u"Banka");
        else if (t == QLatin1String("check") || t == QLatin1String("bank_check"))
            labels << tx(u"شيك", u"Check", u"Çek");
        else if (t == QLatin1String("debt") || t == QLatin1String("debit") || t == QLatin1String("customer"))
            labels << tx(u"دين", u"Debit", u"Borç");
        else
            labels << t; // a method this version does not know is shown as stored
    }
    return labels.isEmpty() ? QStringLiteral("-") : labels.join(QStringLiteral(" + "));
}

// Works on its own copy. Removing takes out every occurrence, so {"cash", "debt", "cash"} with
// "cash" toggled gives {"debt"}; a missing token is appended at the end.
QStringList PaymentMethodFilterChips::toggled(QStringList selected, const QString &token)
{
    if (selected.contains(token))
        selected.removeAll(token);
    else
        selected << token;
    return selected;
}

PaymentMethodFilterChips::PaymentMethodFilterChips(QStringList selected, OnChanged onChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentMethodFilterChips"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(tx(u"طريقة الدفع", u"Payment Method", u"Ödeme Yöntemi"), this);
    heading->setObjectName(QStringLiteral("paymentMethodHeading"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    auto *pills = new QWidget(this);
    WrapLayout *row = pillRow(pills);
    for (const MethodPill &pill : methodPills()) {
        const QString token = QString::fromLatin1(pill.token);
        auto *chip = new FilterPillChip(pill.label, selected.contains(token), false,
                                        [selected, token, onChanged] {
                                            if (onChanged)
                                                onChanged(toggled(selected, token));
                                        },
                                        pills);
        chip->setObjectName(QStringLiteral("methodChip_") + token);
        row->addWidget(chip);
    }
    column->addWidget(pills);
}

QString BankFilterChips::accountLabel(const BankModel &account)
{
    return BankAccountLabel::displayName(account.accountHolder, account.title, account.label);
}

BankFilterChips::BankFilterChips(QList<BankModel> accounts, std::optional<QString> selected, OnSelected onSelected,
                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bankFilterChips"));
    WrapLayout *row = pillRow(this);
    // This pill is lit only when no account is selected. A selected id that matches none of the
    // accounts leaves every pill unlit.
    auto *all = new FilterPillChip(tx(u"كل البنوك", u"All banks", u"Tüm bankalar"), !selected, true,
                                   [onSelected] {
                                       if (onSelected)
                                           onSelected(std::nullopt);
                                   },
                                   this);
    all->setObjectName(QStringLiteral("bankChip_all"));
    row->addWidget(all);
    for (const BankModel &account : accounts) {
        const QString id = account.organizationBankId.value_or(QString());
        // Without an id there would be nothing to report for a tap, so the account gets no pill.
        if (id.isEmpty())
            continue;
        const bool isSelected = selected == id;
        auto *chip = new FilterPillChip(accountLabel(account), isSelected, true,
                                        [onSelected, id, isSelected] {
                                            // With "7" selected, a tap on the pill for "7" reports
                                            // no account and a tap on the pill for "9" reports
                                            // "9".
                                            if (onSelected)
                                                onSelected(isSelected ? std::nullopt : std::optional<QString>(id));
                                        },
                                        this);
        chip->setObjectName(QStringLiteral("bankChip_") + id);
        row->addWidget(chip);
    }
}
