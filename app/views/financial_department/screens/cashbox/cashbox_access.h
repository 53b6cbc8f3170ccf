#pragma once

#include <QString>
#include <QWidget>


// Who may use the cash-box count screens, read from the session at the moment of the call (an
// operator on a shared terminal can change while a dialog is open).
namespace CashboxAccess {
bool isManager();
// The manager, or a role holding the permission key (a student never).
bool hasPermission(const QString &key);
// The lock, "Access denied" and the message.
QWidget *accessDeniedPanel(QWidget *parent);
} // namespace CashboxAccess
