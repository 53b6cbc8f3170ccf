/*
 * Reads the current role through a replaceable function, and gives no role when the registry, the
 * auth service or the reader is absent or the reading throws.
 */
#include "views/manual_invoices/widgets/manual_invoice_session.h"

#include "bindings/registry.h"
#include "services/auth/auth_service.h"

std::function<std::optional<Roles>()> &manualInvoicesRoleReader()
{
    // Returned by reference, so assigning to the result replaces the reader for all later calls.
    static std::function<std::optional<Roles>()> reader = []() -> std::optional<Roles> {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
            return std::nullopt;
        return Registry::instance().get<AuthService>().getCurrentRole();
    };
    return reader;
}

std::optional<Roles> manualInvoicesCurrentRole()
{
    try {
        return manualInvoicesRoleReader() ? manualInvoicesRoleReader()() : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}
