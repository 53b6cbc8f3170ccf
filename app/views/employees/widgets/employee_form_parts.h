#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

#include <optional>

// Texts and small steps the add and edit employee forms share.
namespace EmployeeForm {

QString nameRequired();
// The untrimmed name must not be empty.
std::optional<QString> validateName(const QString &text);
// The trimmed text as a number; none when it is empty or not a number.
std::optional<double> numberOrNone(const QString &text);

// The organisation id of the current role (terminal operator applied), empty when none.
QString currentRoleOrganizationId();
// The frame of the employee dialogs: the title row with its close control, then a scrolling column
// for the fields, which is returned.
QVBoxLayout *dialogColumn(QWidget *owner, QVBoxLayout *outer, const QString &title);

// Shows a screen over context in a dialog of the given share of the window on desktop, without
// waiting for it to close.
void showAlertDetached(QWidget *context, QWidget *screen, double desktopWidthPercent);

} // namespace EmployeeForm
