/*
 * Checks form input, looks up the organisation of the current role, and builds and opens dialogs.
 * The functions keep no state of their own. Failure comes back as a value: validateName returns
 * the error text, while numberOrNone and currentRoleOrganizationId return nothing or an empty
 * string.
 */
#include "views/employees/widgets/employee_form_parts.h"

#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/widgets/modal_layer.h"
#include "services/auth/auth_service.h"
#include "views/customers/widgets/customer_form_fields.h"

#include <QDebug>
#include <QScrollArea>
#include <QVBoxLayout>
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"

#include <QPointer>

#include <cmath>

namespace EmployeeForm {

QString nameRequired() { return tx(u"اسم الموظف مطلوب", u"Employee name is required", u"Çalışan adı gerekli"); }

std::optional<QString> validateName(const QString &text)
{
    // Only a truly empty text fails: " " passes, so a caller that wants blanks refused must trim
    // first.
    if (text.isEmpty())
        return nameRequired();
    return std::nullopt;
}

std::optional<double> numberOrNone(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString currentRoleOrganizationId()
{
    // Checked first so that get is only called for a registered service.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return {};
    try {
        const std::optional<Roles> role = Registry::instance().get<AuthService>().getCurrentRole();
        if (role && role->organization && role->organization->id)
            return *role->organization->id;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Current pharmacy read failed: ") + QString::fromUtf8(e.what());
    }
    return {};
}

QVBoxLayout *dialogColumn(QWidget *owner, QVBoxLayout *outer, const QString &title)
{
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(CustomerForm::titleRow(owner, title, [owner] { ModalLayer::close(owner); }));
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setSpacing(10);
    // The column layout is already set on inner here, as QScrollArea needs for sizing it; fields
    // added later still appear.
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    return column;
}

void showAlertDetached(QWidget *context, QWidget *screen, double desktopWidthPercent)
{
    // The lambda captures nothing: a coroutine copies its parameters into its frame, while
    // captures would die with this temporary lambda at the first suspension.
    startDetached(
        [](QWidget *context, QWidget *screen, double percent) -> QCoro::Task<void> {
            co_await CustomAlertMixin::showAlert(context, screen, percent);
        }(context, screen, desktopWidthPercent),
        context);
}

} // namespace EmployeeForm
