#pragma once

#include "bindings/lifecycle.h"
#include "models/auth/roles.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

// Chooses the pharmacy the signed-in user works in: the roles that carry a pharmacy, the picked
// card, and the confirmation that opens the pharmacy. changed() follows every update.
class PharmacySelectionController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    PharmacySelectionController();
    void onInit() override {}

    QList<Roles> roles;
    std::optional<Roles> selectedRole;
    bool confirming = false;
    bool refreshing = false;

    static bool isSuspended(const Roles &role);

    void getAllPharmacies();
    QCoro::Task<void> openAndConfirm(QString roleId);
    QCoro::Task<void> refreshPharmacies();
    void selectPharmacy(Roles role);
    QCoro::Task<void> confirmSelection();
    QCoro::Task<void> _captureBeforeForcedLogout();
    QCoro::Task<void> _refreshFromServerIfOnline();
    void _loadRoles();

    // Where snack bars of the confirmation appear (the screen that is shown).
    QPointer<QWidget> context;

    // The parts of sign-out, sync and notifications that other areas of the application own;
    // each is skipped while not installed. The sign-out (AuthController.logout) is installed from the
    // start; the unsent-changes guard (through the shell session) and the home entry by the registry.
    std::function<QCoro::Task<bool>()> logout;
    std::function<QCoro::Task<std::optional<QString>>()> captureBeforeForcedTeardown;
    std::function<QCoro::Task<void>()> reconnectWithCurrentRole;
    std::function<void(QString organizationId)> subscribeOrganization;
    std::function<bool()> isSyncConnected;
    std::function<QCoro::Task<bool>(QString reason)> ensureUnsyncedChangesBackedUp;
    // The home entry as the only page, once a pharmacy is chosen.
    std::function<void()> showHome;

signals:
    void changed();
};
