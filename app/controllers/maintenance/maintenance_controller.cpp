/*
 * Holds a maintenance lock and its optional message, and raises changed() only when one of them
 * really differs.
 */
#include "controllers/maintenance/maintenance_controller.h"

void MaintenanceController::lock(std::optional<QString> message)
{
    std::optional<QString> normalized;
    if (message && !message->trimmed().isEmpty())
        normalized = message->trimmed();
    // Blank text counts as no message: locking with "  " after locking with none stops here.
    if (isLocked_ && message_ == normalized)
        return;
    isLocked_ = true;
    message_ = normalized;
    emit changed();
}

void MaintenanceController::clear()
{
    if (!isLocked_)
        return;
    isLocked_ = false;
    message_.reset();
    emit changed();
}

void MaintenanceController::applyFromServer(bool enabled, std::optional<QString> message)
{
    if (enabled)
        lock(std::move(message));
    else
        clear();
}
