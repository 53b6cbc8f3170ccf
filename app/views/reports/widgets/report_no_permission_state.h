#pragma once

class QWidget;

// What a report screen shows in place of the report when the signed-in user may not open it: the lock,
// "Access denied" and the shell's message. Every report screen reached by a direct route uses this.
QWidget *reportNoPermissionState(QWidget *parent);
