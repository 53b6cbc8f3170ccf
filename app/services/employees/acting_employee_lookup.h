#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The employee who acts for a user in a pharmacy: the terminal operator signed in for that user and
// pharmacy on a shared terminal, else the user's own live employee row there. None when there is
// none; a read error is reported under the caller's tag and gives none.
QCoro::Task<std::optional<QString>> actingEmployeeIdFor(QString userId, QString organizationId, QString errorTag);
