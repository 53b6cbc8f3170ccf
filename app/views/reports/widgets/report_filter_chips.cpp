#include "views/reports/widgets/report_filter_chips.h"

#include "core/localization/app_language.h"
#include "core/widgets/filter_pill_chip.h"

#include <QHBoxLayout>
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

QHBoxLayout *pillRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

} // namespace

QString paymentBucketsLabel(const QWidget *, const QString &value)
{
    QStringList labels;
    for (const QString &raw : value.split(QLatin1Char(','))) {
        const QString t = raw.trimmed().toLower();
        if (t == QLatin1String("cash"))
            labels << tx(u"نقداً", u"Cash", u"Nakit");
        else if (t == QLatin1String("bank") || t == QLatin1String("bank_transfer"))
            labels << tx(u"بنكي", u"Bank", u"Banka");
        else if (t == QLatin1String("check") || t == QLatin1String("bank_check"))
            labels << tx(u"شيك", u"Check", u"Çek");
        else if (t == QLatin1String("debt") || t == QLatin1String("debit") || t == QLatin1String("customer"))
            labels << tx(u"دين", u"Debit", u"Borç");
    }
    return labels.isEmpty() ? QStringLiteral("-") : labels.join(QStringLiteral(" + "));
}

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
    QHBoxLayout *row = pillRow();
    for (const MethodPill &pill : methodPills()) {
        const QString token = QString::fromLatin1(pill.token);
        auto *chip = new FilterPillChip(pill.label, selected.contains(token), true,
                                        [selected, token, onChanged] {
                                            if (onChanged)
                                                onChanged(toggled(selected, token));
                                        },
                                        this);
        chip->setObjectName(QStringLiteral("methodChip_") + token);
        row->addWidget(chip);
    }
    row->addStretch(1);
    column->addLayout(row);
}

QString BankFilterChips::accountLabel(const BankModel &account)
{
    const QString name = account.label.value_or(account.accountHolder.value_or(QString())).trimmed();
    return name.isEmpty() ? account.title : account.title + QStringLiteral(" - ") + name;
}

BankFilterChips::BankFilterChips(QList<BankModel> accounts, std::optional<QString> selected, OnSelected onSelected,
                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bankFilterChips"));
    auto *row = pillRow();
    setLayout(row);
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
        if (id.isEmpty())
            continue;
        const bool isSelected = selected == id;
        auto *chip = new FilterPillChip(accountLabel(account), isSelected, true,
                                        [onSelected, id, isSelected] {
                                            if (onSelected)
                                                onSelected(isSelected ? std::nullopt : std::optional<QString>(id));
                                        },
                                        this);
        chip->setObjectName(QStringLiteral("bankChip_") + id);
        row->addWidget(chip);
    }
    row->addStretch(1);
}
