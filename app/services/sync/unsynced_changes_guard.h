#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

// Stands in front of a sign-out or pharmacy switch the user asked for: true at once when no change
// waits for upload; otherwise, while context is still shown, the backup dialog decides (true only when
// the changes reached the server or a safety copy did). False when the screen has gone.
QCoro::Task<bool> ensureUnsyncedChangesBackedUp(QWidget *context, QString trigger);
