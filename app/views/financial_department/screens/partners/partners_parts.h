#pragma once

#include "core/forms/app_text_form_field.h"
#include "models/partners/organization_partner_model.h"
#include "services/financial_statements/partner_equity.h"
#include "views/financial_department/widgets/finance_stat.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class OrganizationPartnersService;
class QLabel;
class QPushButton;

// The display parts and share editors of the partners page. Arabic in every language.
namespace PartnersParts {

// The registry's partners service (a stateless one where no registry runs).
OrganizationPartnersService &partnersService();

// The ratio times 100 with one decimal and "٪" (0.5: "50.0٪").
QString _pct(double ratio);
// "مالك", "شريك", "ممول", "مضارب", or the stored type as it is.
QString typeLabel(const QString &type);
// A stored percentage as an editor shows it: whole numbers without decimals, others with two.
QString shareText(double percent);
// The trimmed text as a number, 0 when empty or unreadable.
double shareValue(const QString &text);
// A one-line field that takes only digits and the point, its label above it.
AppTextFormField *_percentField(const QString &label, std::function<void(const QString &)> onChange, QWidget *parent,
                                const QString &name);
// The sum box: green with a check when ok, orange with an error mark otherwise; the text in bold.
QLabel *_sumBadge(bool ok, const QString &text, QWidget *parent, const QString &name);
void _setSumBadge(QLabel *badge, bool ok, const QString &text);

// One figure of a partner tile: the label small and grey, the amount below it in the given colour.
class _Stat : public FinanceStat {
public:
    _Stat(const QString &label, double amount, QColor color, bool emphasis, const QString &name, QWidget *parent);
};

// One partner: name, type and menu; with an equity line its ratios and four figures; the two buttons.
class _PartnerTile : public QFrame {
public:
    struct Actions {
        std::function<void()> addCapital, withdraw, history, edit, remove;
    };
    _PartnerTile(const OrganizationPartnerModel &partner, const std::optional<PartnerEquityLine> &line, bool agreedShares, Actions actions,
                 QWidget *parent);
};

// The opening capital, who holds which part of it, and the distribute button when one is given.
class _OpeningCapitalCard : public QFrame {
public:
    _OpeningCapitalCard(double openingCapital, const QString &currency, const QList<PartnerEquityLine> &lines,
                        std::function<void()> onDistribute, QWidget *parent);
};

// An orange warning strip with its fix button when a fix is given.
class _Notice : public QFrame {
public:
    _Notice(const QString &text, std::function<void()> onFix, const QString &name, QWidget *parent);
};

// The profit shares: by capital, or agreed percentages that add up to 100.
class _SharesEditor : public QWidget {
public:
    _SharesEditor(QString organizationId, QList<OrganizationPartnerModel> partners, PartnerEquityResult equity);
    double _sum() const;
    bool custom() const { return _custom; }

private:
    void refresh();
    QCoro::Task<void> _submit();
    std::optional<PartnerEquityLine> _line(const QString &partnerId) const;
    QString _capitalShare(const QString &partnerId) const;

    QString orgId_;
    QList<OrganizationPartnerModel> partners_;
    PartnerEquityResult equity_;
    bool _custom = false;
    bool saving_ = false;
    QHash<QString, AppTextFormField *> _profit;
    QList<QWidget *> agreedOnly_, capitalOnly_;
    QLabel *explanation_ = nullptr;
    QLabel *badge_ = nullptr;
    QPushButton *byCapital_ = nullptr;
    QPushButton *agreed_ = nullptr;
    QPushButton *save_ = nullptr;
};

// The split of the opening capital between the partners, in percent.
class _OpeningSplitEditor : public QWidget {
public:
    _OpeningSplitEditor(QString organizationId, QList<OrganizationPartnerModel> partners, PartnerEquityResult equity, double openingCapital);
    double _sum() const;

private:
    void refresh();
    QCoro::Task<void> _save(bool reset);

    QString orgId_;
    QList<OrganizationPartnerModel> partners_;
    bool saving_ = false;
    QHash<QString, AppTextFormField *> _share;
    QLabel *badge_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *reset_ = nullptr;
};

// How a share editor ends a failed save: an argument error alone, anything else after "تعذر الحفظ: ".
QString saveFailureText(const std::exception &e);

} // namespace PartnersParts
