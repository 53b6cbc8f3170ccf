#pragma once

#include "models/auth/roles.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AuthController;
class QWidget;

// The dialog flow of a pharmacy switch: confirmation, the unsent-changes guard, the progress dialog
// and the switch itself. True when the pharmacy data was released and the pharmacy selection is
// shown (confirming the target's pharmacy at once when one is given).
QCoro::Task<bool> runSwitchPharmacyFlow(QWidget *context, std::optional<Roles> target = std::nullopt);

// How long the progress dialogs of the switch and of the sign-out wait, in milliseconds (settable in
// tests). The operation itself goes on to its end after the wait has given up.
int &sessionEndWaitLimitMs();

// Signs out on this device only, for when the server did not confirm the sign-out: the stored
// sign-in data is cleared and the sync database is released, with the session-invalidating flag set
// throughout. The server may still hold the login. True when signed out.
QCoro::Task<bool> signOutLocally(AuthController &auth);

// After a sign-out the server did not confirm: asks whether to sign out on this device only, then
// runs the unsent-changes guard and signOutLocally, and opens the sign-in screen. True when signed
// out; false leaves the user where they are.
QCoro::Task<bool> offerLocalSignOut(QWidget *context, QString serverMessage = {});

// The error message the sign-out left on the AuthController; its messages are cleared.
QString takeAuthErrorMessage();

// An operation awaited at most limitMs: answered is false when the time ran out first (the
// operation then goes on in the background); an error counts as a false answer.
struct BoundedAnswer {
    bool answered = false;
    bool value = false;
};
QCoro::Task<BoundedAnswer> awaitWithinLimit(std::function<QCoro::Task<bool>()> operation, int limitMs);

// Asks whether to sign out (the danger confirmation of the sign-out); true when confirmed.
QCoro::Task<bool> confirmLogout(QWidget *context);

// The progress dialog of the session-ending flows: a loading indicator and the text; a tap outside
// or Escape does not close it. Close it with ModalLayer::close.
QPointer<QWidget> openSessionProgressDialog(QWidget *context, const QString &text);
