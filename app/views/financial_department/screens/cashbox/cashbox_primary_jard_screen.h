/*
 * Declares a page that loads stored opening amounts, takes new ones from a form and writes them
 * back, with read-only accessors to the loaded state.
 */
#pragma once

#include "models/money/cashbox_count_models.h"
#include "services/money/cashbox_counts_service.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QWidget>

#include <optional>

class JardBoxForm;
class QPushButton;
class QVBoxLayout;

// The opening count of the pharmacy's money (its capital), and later its correction. For managers.
class CashboxPrimaryJardScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashboxPrimaryJardScreen(bool fromWizard = false, QWidget *parent = nullptr);

    QCoro::Task<void> _hydrate(QString organizationId);
    // A load ended: the page shows what it holds.
    void _settle();
    QCoro::Task<void> _addBank();
    QCoro::Task<void> _save();
    QString _confirmValueFor(const CashboxBox &box) const;

    bool fromWizard() const { return fromWizard_; }
    bool loading() const { return _loading; }
    bool hasExisting() const { return _hasExisting; }
    const QList<CashboxBox> &boxes() const { return _boxes; }
    const std::optional<CashboxAmounts> &prefill() const { return _prefill; }
    const QHash<QString, QString> &lineIds() const { return _lineIds; }
    JardBoxForm *form() const { return form_; }

private:
    void render();

    bool fromWizard_;
    CashboxCountsService _counts;
    // Never holds a blank id once the constructor has run.
    std::optional<QString> _orgId;
    bool _loading = true;
    bool _saving = false;
    QList<CashboxBox> _boxes;
    // Last snapshot reported by the form, keyed by CashboxBox::key().
    CashboxAmounts _values;
    bool _hasExisting = false;
    // Amounts the form starts from; none while no count is stored.
    std::optional<CashboxAmounts> _prefill;
    // Box key to the id of its stored count line. A box with a value but no entry here is saved as
    // an addition.
    QHash<QString, QString> _lineIds;
    QVBoxLayout *outer_ = nullptr;
    // Null unless the form is on the page; the same holds for start_.
    JardBoxForm *form_ = nullptr;
    QPushButton *start_ = nullptr;
};
