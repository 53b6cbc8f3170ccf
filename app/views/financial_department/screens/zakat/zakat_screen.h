#pragma once

#include "controllers/financial/zakat_controller.h"
#include "core/utils/coalesced_call.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppTextFormField;
class FinanceDateField;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ZakatCard;
class ZakatHint;
class ZakatLine;
class ZakatMoneyBox;
class ZakatNotice;

// The zakat calculator of the selected pharmacy: the branch's wealth line by line, the owner's
// verdict over all managed branches, the partner split, saving and recording the payment. Shown only
// while zakat is available to the acting person; its controller lives as long as the screen.
class ZakatScreen : public QWidget, public OperatorScopedGates {
    Q_OBJECT
public:
    explicit ZakatScreen(QWidget *parent = nullptr);
    ~ZakatScreen() override;

    void readRoleGates() override;

    bool available() const { return available_; }
    ZakatController *controller() const { return controller_.get(); }
    // How the screen gets its controller (tests give their own).
    static std::function<std::unique_ptr<ZakatController>()> &controllerFactory();

    QCoro::Task<void> _load();
    QCoro::Task<void> _save();
    QCoro::Task<void> _recordPayment();
    QCoro::Task<void> _setSplit(bool on);

    // A prefilled percent: without decimals when whole, else with two.
    static QString _percentText(double percent);
    // "Oldest part of the debt: … days", the oldest age that holds an amount, else "Debt age unknown".
    static QString _debtAge(const CustomerDebtAging &aging);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _render();
    void _paint();
    // The sections at once, or the next part of them (true once all are built).
    void _buildSections();
    bool _buildSectionsStep();
    void _prepareSections();
    void _buildBranchSection();
    void _buildOwnerSection();
    void _dropSections();
    void _arrange(bool wide);
    void _place(bool wide);
    void _placeSections();
    void _warm(QWidget *section);
    void _updateBranch();
    void _updateCustomers();
    void _updateOwner();
    void _updateVerdict();
    void _updatePartners();
    void _updateBranchRow(ZakatLine *line, const QString &id, const QString &name);
    void _buildVerdict();
    // One row of the customer list, kept while the list shows at least as many customers.
    struct _CustomerLine {
        QWidget *row = nullptr;
        QCheckBox *tick = nullptr;
        QLabel *name = nullptr;
        ZakatHint *age = nullptr;
        QLabel *balance = nullptr;
    };
    _CustomerLine _customerLine();
    QWidget *_partnerRow(const ZakatPartnerPrefill &partner);
    AppTextFormField *_shareBox(const QString &partnerId);

    bool available_ = false;
    std::unique_ptr<ZakatController> controller_;
    CoalescedCall repaint_;
    bool wide_ = false;

    // The eight typed inputs, kept for the screen's life.
    AppTextFormField *cashField_;
    AppTextFormField *bankField_;
    AppTextFormField *expiredField_;
    AppTextFormField *stagnantField_;
    AppTextFormField *receivedField_;
    AppTextFormField *outsideField_;
    AppTextFormField *goldField_;
    AppTextFormField *searchField_;
    QHash<QString, AppTextFormField *> shareFields_;

    QVBoxLayout *outer_ = nullptr;
    QLabel *title_ = nullptr;
    QToolButton *refresh_ = nullptr;
    QPushButton *retry_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QWidget *emptyPage_ = nullptr;
    QWidget *loadingPage_ = nullptr;
    QWidget *retryPage_ = nullptr;
    QWidget *sectionsPage_ = nullptr;
    // The parts of the sections built: the branch section, the owner section, both placed, styled.
    static constexpr int kSectionsPlaced = 0, kSectionsMade = 3, kSectionsBuilt = 6;
    int sectionsStep_ = 0;
    QPointer<QWidget> branchSection_;
    QPointer<QWidget> ownerSection_;

    // Branch section.
    ZakatNotice *unpricedNotice_ = nullptr;
    ZakatLine *stockLine_ = nullptr;
    ZakatHint *expiredHint_ = nullptr;
    ZakatMoneyBox *expiredBox_ = nullptr;
    ZakatHint *cashHint_ = nullptr;
    ZakatLine *debtsLine_ = nullptr;
    ZakatLine *duesLine_ = nullptr;
    ZakatLine *debitsLine_ = nullptr;
    ZakatLine *totalLine_ = nullptr;
    QLabel *noCustomers_ = nullptr;
    QWidget *customerTools_ = nullptr;
    QWidget *customerRows_ = nullptr;
    QString customerRowsKey_;
    QList<_CustomerLine> customerLines_;
    QPushButton *showMore_ = nullptr;

    // Owner section.
    QPushButton *hijriButton_ = nullptr;
    QPushButton *gregorianButton_ = nullptr;
    FinanceDateField *dateField_ = nullptr;
    ZakatHint *bothCalendars_ = nullptr;
    ZakatNotice *lateNotice_ = nullptr;
    QWidget *branchRows_ = nullptr;
    QList<ZakatLine *> branchLines_;
    ZakatHint *goldHint_ = nullptr;
    ZakatNotice *unsavedNotice_ = nullptr;
    QWidget *verdictHost_ = nullptr;
    QWidget *noVerdict_ = nullptr;
    ZakatNotice *missingBranches_ = nullptr;
    ZakatNotice *enterGold_ = nullptr;
    QWidget *verdict_ = nullptr;
    ZakatLine *nisabLine_ = nullptr;
    ZakatLine *ownerTotalLine_ = nullptr;
    QLabel *nisabStatus_ = nullptr;
    std::optional<bool> reachedStyled_;
    ZakatLine *dueLine_ = nullptr;
    ZakatLine *shareLine_ = nullptr;
    ZakatHint *outsideNotRecorded_ = nullptr;
    ZakatHint *eachBranch_ = nullptr;
    QPushButton *oneZakatChip_ = nullptr;
    QPushButton *splitChip_ = nullptr;
    QLabel *partnersLoading_ = nullptr;
    ZakatHint *noPartners_ = nullptr;
    ZakatHint *partnersHint_ = nullptr;
    QWidget *partnerRows_ = nullptr;
    bool partnerRowsBuilt_ = false;
    ZakatNotice *sharesOff_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    ZakatHint *lastSaved_ = nullptr;
    ZakatHint *paymentRecorded_ = nullptr;
    QPushButton *recordPayment_ = nullptr;
};
