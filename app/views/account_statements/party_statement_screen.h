#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;

// The account statement of one party, opened as a page of its own. For now it shows the party's
// name and its balance from the ledger.
class PartyStatementScreen : public QWidget {
    Q_OBJECT
public:
    enum class Kind { supplier, customer };
    static PartyStatementScreen *supplier(QString supplierId, QString name, bool embedded = false);
    static PartyStatementScreen *customer(QString customerId, QString name, bool embedded = false);

    Kind kind() const { return kind_; }
    QString partyId() const { return partyId_; }

private:
    PartyStatementScreen(Kind kind, QString partyId, QString name, bool embedded);
    QCoro::Task<void> loadBalance();

    Kind kind_;
    QString partyId_;
    QLabel *balance_ = nullptr;
};
