#pragma once

#include "core/utils/zakat_calculator.h"
#include "services/zakat/zakat_service.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ExpensesService;

enum class ZakatSaveOutcome { saved, sharesOff, failed };

// One zakat calculation of the selected pharmacy (branch): its figures, the user's corrections, the
// latest saved calculation of every managed branch, the zakat year and the partner split. Owned by its
// screen, never registered. Everything derived is recomputed on each read. Every change emits changed().
class ZakatController : public QObject {
    Q_OBJECT
public:
    // Branch id and name, the current branch first.
    using BranchNames = QList<std::pair<QString, QString>>;

    ZakatController(BranchNames branchNames, QString organizationId, QString actingUserId, QObject *parent = nullptr);
    ~ZakatController() override;

    // For the signed-in user's selected pharmacy; none without a pharmacy or an acting user.
    static std::unique_ptr<ZakatController> forCurrentSession();
    static std::unique_ptr<ZakatController> forSession(std::optional<QString> organizationId, std::optional<QString> actingUserId,
                                                       const QList<Roles> &roles);

    // Whether zakat may still be written (a manager, not on a shared terminal); asked again at each
    // save and payment, as the acting person may change while the screen is open.
    std::function<bool()> availability;

    // Never fails; a newer load wins over an older one still running.
    QCoro::Task<void> load();
    QCoro::Task<ZakatSaveOutcome> save();
    QCoro::Task<ZakatPaymentOutcome> recordPayment(QString expenseName, ZakatSnapshot snapshot, QString walletId);
    QCoro::Task<ExpenseAccrualWindow> paymentWindow(ZakatSnapshot snapshot);
    QCoro::Task<void> setSplitByPartners(bool on);

    // A trimmed decimal number; none when empty or not a number.
    static std::optional<double> parseBox(const QString &text);

    void setGoldPrice(const QString &text);
    void setOutsideWealth(const QString &text);
    void setCash(const QString &text);
    void setBank(const QString &text);
    void setStagnant(const QString &text);
    void setExpiredCounted(const QString &text);
    void setReceived(const QString &text);
    void setCustomerTicked(const QString &customerId, bool ticked);
    void setAllTicked(bool ticked);
    void setCustomerQuery(const QString &text);
    void showMoreCustomers();
    void setHawlDate(const QDate &date);
    void setCalendar(ZakatCalendar calendar);
    void setPartnerShare(const QString &partnerId, const QString &text);

    // State.
    const QString &organizationId() const { return organizationId_; }
    const QString &actingUserId() const { return actingUserId_; }
    const BranchNames &branchNames() const { return branchNames_; }
    bool isLoading() const { return isLoading_; }
    bool isSaving() const { return isSaving_; }
    bool isRecordingPayment() const { return isRecordingPayment_; }
    const std::optional<ZakatBranchFigures> &figures() const { return figures_; }
    const QHash<QString, ZakatSnapshot> &snapshots() const { return snapshots_; }
    bool hawlPaid() const { return hawlPaid_; }
    std::optional<double> cash() const { return cash_; }
    std::optional<double> bank() const { return bank_; }
    std::optional<double> outsideWealth() const { return outsideWealth_; }
    std::optional<double> goldPrice() const { return goldPrice_; }
    const QSet<QString> &untickedCustomerIds() const { return unticked_; }
    const QString &customerQuery() const { return customerQuery_; }
    int customerLimit() const { return customerLimit_; }
    ZakatCalendar calendar() const { return calendar_; }
    QDate hawlDate() const { return hawlDate_; }
    bool splitByPartners() const { return splitByPartners_; }
    bool partnersLoading() const { return partnersLoading_; }
    const std::optional<QList<ZakatPartnerPrefill>> &partners() const { return partners_; }
    const ZakatShareMap &partnerShares() const { return partnerShares_; }

    // Derived, on each read.
    std::optional<ZakatSnapshot> latestOfThisBranch() const;
    ZakatBranchAmounts latestBranchAmounts() const;
    ZakatBranchInputs branchInputs() const;
    double branchAmount() const;
    double collectibleDebts() const;
    bool sharesBalanced() const;
    double sharesSum() const;
    ZakatVerdict verdict() const;
    double pharmacyZakat() const;
    std::optional<ZakatSnapshot> payableSnapshot() const;
    std::optional<QList<ZakatPartnerShare>> partnerSplit() const;
    bool hasUnsavedChange() const;
    std::optional<double> goldPriceHint() const;
    bool isLate() const;
    QList<ZakatCustomerDebt> filteredCustomers() const;

    // A snapshot's branch zakat, 0 when its calendar is unreadable.
    static double branchZakatOf(const ZakatSnapshot &snapshot);

signals:
    void changed();

private:
    struct _Saved {
        QHash<QString, ZakatSnapshot> snapshots;
        bool hawlPaid = false;
    };
    QCoro::Task<_Saved> _readSnapshots();
    void _assignSaved(const _Saved &saved);
    void _applyHawlDefault();
    void _setFigures(ZakatBranchFigures figures);
    void _setOptional(std::optional<double> &field, const QString &text);
    bool _available() const;
    std::optional<double> _savedAmountOfThisBranch() const;

    QString organizationId_;
    QString actingUserId_;
    BranchNames branchNames_;
    std::shared_ptr<ExpensesService> expenses_;
    std::shared_ptr<ZakatService> service_;

    bool isLoading_ = true;
    bool isSaving_ = false;
    bool isRecordingPayment_ = false;
    quint64 loadGeneration_ = 0;
    std::optional<ZakatBranchFigures> figures_;
    QStringList foldedNames_; // the figures' customer names, folded once per load
    QHash<QString, ZakatSnapshot> snapshots_;
    bool hawlPaid_ = false;
    std::optional<double> cash_;
    std::optional<double> bank_;
    std::optional<double> expiredCounted_;
    std::optional<double> stagnant_;
    std::optional<double> received_;
    std::optional<double> outsideWealth_;
    std::optional<double> goldPrice_;
    QSet<QString> unticked_;
    QString customerQuery_;
    int customerLimit_ = kCustomerPage;
    ZakatCalendar calendar_ = ZakatCalendar::hijri;
    QDate hawlDate_;
    bool hawlDefaultApplied_ = false;
    bool splitByPartners_ = false;
    bool partnersLoading_ = false;
    std::optional<QList<ZakatPartnerPrefill>> partners_;
    ZakatShareMap partnerShares_;

public:
    static constexpr int kCustomerPage = 30;
};
