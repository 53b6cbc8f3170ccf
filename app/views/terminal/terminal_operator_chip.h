#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

// The acting operator in the header: who works now, and a menu to hand over, ask for or end a
// manager's approval, or set the idle-lock time.
class TerminalOperatorChip : public QToolButton {
    Q_OBJECT
public:
    explicit TerminalOperatorChip(QWidget *parent = nullptr);

    static inline const QList<int> kIdleChoices{1, 2, 5, 10, 15, 30, 60};

    // The menu values offered now ("switch", "end_override", "override", "idle").
    QStringList menuValues() const;
    QMenu *menu() const { return menu_; }
    // Runs one menu value.
    void choose(const QString &value);
    // The idle-lock dialog; the chosen minutes are stored.
    QCoro::Task<void> openIdleDialog();
    QString labelText() const;

private:
    void refresh();
    void rebuildMenu();
    QMenu *menu_ = nullptr;
};

// The idle-lock choices as a card of a modal layer: finishes with the chosen minutes.
QWidget *buildIdleLockCard(int currentMinutes);

// For screen states that cache permission checks: re-reads them whenever the acting operator
// changes. The host calls startOperatorScopedGates once built and stopOperatorScopedGates when
// disposed (or lets the host object's destruction end the listener).
class OperatorScopedGates {
public:
    virtual ~OperatorScopedGates();
    virtual void readRoleGates() = 0;

protected:
    // host: the screen's widget; readRoleGates then runs and the host updates.
    void startOperatorScopedGates(QWidget *host);
    void stopOperatorScopedGates();

private:
    QMetaObject::Connection connection_;
    QPointer<QWidget> host_;
};
