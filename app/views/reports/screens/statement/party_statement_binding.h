/*
 * Gives the statement screen one plain interface over two controller types. The template forwards
 * observables and actions to its controller, and the two small classes at the end supply the party
 * kind and the conversion. Data runs from the controller's statementData through statement() and
 * convert() to a PartyStatement, which currentStatement() also hands to the export side. The
 * controller is watched but not owned: after its death the observables are null, the range is all
 * time and the actions finish at once.
 */
#pragma once

#include "controllers/reports/general_customer_report_controller.h"
#include "controllers/reports/general_supplier_report_controller.h"
#include "views/reports/screens/statement/statement_export.h"

#include <QPointer>

// What the statement screen binds to: the report controller of its party kind, which owns the
// statement state, and the statement converted from the controller's data. The data object last
// converted is kept with its conversion, so rebuilding the screen reuses the same statement.
class PartyStatementBinding : public _ExportPlumbing {
public:
    virtual PartyStatementKind kind() const = 0;
    // The implementation below returns a non-null pointer in every case, and the screen
    // dereferences it without a check.
    virtual std::shared_ptr<const PartyStatement> statement(const AppLocalizations &l10n) = 0;

    // The controller's observables (none once the controller is gone).
    virtual Observable<bool> *isLoading() = 0;
    virtual Observable<bool> *isExporting() = 0;
    // An empty string means no error; the screen shows its error page for any other text.
    virtual Observable<QString> *error() = 0;
    virtual Observable<bool> *detailed() = 0;
    // Typed as the base class because the data type differs between customers and suppliers; it
    // serves for connecting to changed, not for reading the value.
    virtual ObservableBase *statementChanged() = 0;
    virtual Observable<PartyDateRange> *rangeObservable() = 0;

    virtual PartyDateRange watchRange() const = 0;
    QDateTime rangeFrom() const { return watchRange().start; }
    QDateTime rangeTo() const { return watchRange().end; }
    bool rangeIsAllTime() const { return watchRange().isAllTime(); }
    QString rangeLabelKey() const { return watchRange().key; }

    // The strings are taken by value: a coroutine may outlive the caller's variables, so
    // references could dangle after the first suspension.
    virtual QCoro::Task<void> openStatementById(QString partyId, QString name) = 0;
    virtual QCoro::Task<void> applyRange(QDateTime start, QDateTime end) = 0;
    virtual QCoro::Task<void> applyPreset(QString key) = 0;
    virtual QCoro::Task<void> retry() = 0;
    // Takes no target state, so a caller that wants a given mode has to compare detailed() first,
    // as the screen's tapToggle does.
    virtual QCoro::Task<void> toggleDetailed() = 0;

    QString accountNameLabel(const AppLocalizations &l10n) const override;
    QString openingLabel(const AppLocalizations &l10n) const override;
    QString rangeLabel(const AppLocalizations &l10n) const;

protected:
    bool detailedNow() const override;
    PartyDateRange rangeNow() const override { return watchRange(); }
    QString fileBase() const override;
};

// The binding over one report controller type.
template <typename Controller>
class StatementBindingOf : public PartyStatementBinding {
public:
    using DataPtr = typename Controller::DataPtr;
    // The reference only guarantees a live controller at the start; the QPointer turns null by
    // itself when that object is destroyed.
    explicit StatementBindingOf(Controller &controller) : controller_(&controller) {}

    std::shared_ptr<const PartyStatement> statement(const AppLocalizations &l10n) override
    {
        // Made on first use and not in the constructor, since kind() is still pure virtual while
        // this base is being constructed.
        if (!converted_)
            converted_ = std::make_shared<const PartyStatement>(PartyStatement::empty(kind()));
        // With the controller gone, the last conversion stays available to the screen and to an
        // export.
        if (!controller_)
            return converted_;
        const DataPtr data = controller_->statementData.get();
        // Compares object identity, not content: the controller must publish a new data object for
        // a change to be seen. Null data keeps the previous conversion. Holding lastData_ keeps
        // the old object alive, so a new one cannot reuse its address and look unchanged.
        if (data && data != lastData_) {
            lastData_ = data;
            converted_ = std::make_shared<const PartyStatement>(convert(*data, l10n));
        }
        return converted_;
    }
    Observable<bool> *isLoading() override { return controller_ ? &controller_->statementLoading : nullptr; }
    Observable<bool> *isExporting() override { return controller_ ? &controller_->statementExporting : nullptr; }
    Observable<QString> *error() override { return controller_ ? &controller_->statementError : nullptr; }
    Observable<bool> *detailed() override { return controller_ ? &controller_->statementDetailed : nullptr; }
    ObservableBase *statementChanged() override { return controller_ ? &controller_->statementData : nullptr; }
    Observable<PartyDateRange> *rangeObservable() override { return controller_ ? &controller_->statementRange : nullptr; }
    PartyDateRange watchRange() const override
    {
        return controller_ ? controller_->statementRange.get() : PartyDateRange::allTime();
    }

    QCoro::Task<void> openStatementById(QString partyId, QString name) override
    {
        return controller_ ? controller_->openStatementById(std::move(partyId), std::move(name)) : idle();
    }
    QCoro::Task<void> applyRange(QDateTime start, QDateTime end) override
    {
        return controller_ ? controller_->applyStatementRange(start, end) : idle();
    }
    QCoro::Task<void> applyPreset(QString key) override
    {
        return controller_ ? controller_->applyStatementPreset(std::move(key)) : idle();
    }
    QCoro::Task<void> retry() override { return controller_ ? controller_->retryStatement() : idle(); }
    QCoro::Task<void> toggleDetailed() override { return controller_ ? controller_->toggleStatementDetailed() : idle(); }

    Controller *controller() const { return controller_; }

protected:
    virtual PartyStatement convert(const typename DataPtr::element_type &data, const AppLocalizations &l10n) const = 0;
    Observable<bool> &exportingFlag() override
    {
        // A reference has to be returned even without a controller. This stand-by flag is shared
        // by the bindings of one controller type, and isExporting() does not expose it.
        static Observable<bool> detached{false};
        return controller_ ? controller_->statementExporting : detached;
    }
    std::shared_ptr<const PartyStatement> currentStatement(const AppLocalizations &l10n) override
    {
        return statement(l10n);
    }
    // An already finished task, so that callers can await or detach the result of an action
    // without asking whether the controller still exists.
    static QCoro::Task<void> idle() { co_return; }

    QPointer<Controller> controller_;
    DataPtr lastData_;
    std::shared_ptr<const PartyStatement> converted_;
};

class CustomerStatementBinding : public StatementBindingOf<GeneralCustomerReportController> {
public:
    using StatementBindingOf::StatementBindingOf;
    PartyStatementKind kind() const override { return PartyStatementKind::customer; }

protected:
    // The parameter must match the element type of the controller's DataPtr; otherwise override no
    // longer fits and the build fails.
    PartyStatement convert(const CustomerStatementData &data, const AppLocalizations &l10n) const override
    {
        return PartyStatement::fromCustomer(data, l10n);
    }
};

class SupplierStatementBinding : public StatementBindingOf<GeneralSupplierReportController> {
public:
    using StatementBindingOf::StatementBindingOf;
    PartyStatementKind kind() const override { return PartyStatementKind::supplier; }

protected:
    PartyStatement convert(const SupplierStatementData &data, const AppLocalizations &l10n) const override
    {
        return PartyStatement::fromSupplier(data, l10n);
    }
};
