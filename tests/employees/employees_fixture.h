/*
 * SetUp runs the money fixture's own first, then writes the selected role to the cache and
 * publishes a manager session for the same pharmacy; TearDown clears both and ends with the base.
 * The helpers insert with plain SQL, so a test sets up its starting rows without going through the
 * service it checks. They write to shared tables with ids chosen by the caller.
 */
#pragma once

// A local database with a selected pharmacy, its manager signed in, and helpers that write people,
// employees and shifts.

#include "money/money_fixture.h"

#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"

class EmployeesTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        selectPharmacy(kOrg);
        SessionState s;
        s.userId = kUser;
        s.roleType = QStringLiteral("manager");
        s.organizationId = kOrg;
        SessionContext::publish(s);
    }
    void TearDown() override
    {
        SessionContext::clear();
        CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
        MoneyTest::TearDown();
    }

    // The selection is the cached role, with the pharmacy's id nested under "organization".
    // Passing nullopt clears the session too, while picking another pharmacy leaves the session's
    // organizationId as it was.
    static void selectPharmacy(const std::optional<QString> &org)
    {
        if (!org) {
            SessionContext::clear();
            CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
            return;
        }
        CacheController().write(QStringLiteral("selectedRole"),
                                JsonQt::Json{{"id", "role-1"}, {"organization", {{"id", org->toStdString()}}}});
    }
    // An empty email is stored as NULL, not as an empty text.
    static void person(const QString &id, const QVariant &name, const QString &email = {}, const QVariant &idNumber = {},
                       bool removed = false)
    {
        exec("INSERT INTO users (id, name, email, id_number, deleted_at) VALUES (?, ?, ?, ?, ?)",
             {id, name, email.isEmpty() ? QVariant() : email, idNumber,
              removed ? QVariant(QStringLiteral("2025-05-01T00:00:00.000")) : QVariant()});
    }
    // Writes no users row: call person() first where the name matters.
    static void employee(const QString &id, const QString &userId, const QString &org = kOrg, const QVariant &phone1 = {},
                         const QVariant &phone2 = {})
    {
        exec("INSERT INTO employees (id, organization_id, user_id, type, is_active, phone_num_1, phone_num_2, "
             "salary_amount, created_at, updated_at) VALUES (?, ?, ?, 'employee', 1, ?, ?, 1000, "
             "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
             {id, org, userId, phone1, phone2});
    }
    // A person with an employee row in the pharmacy: user "u-<key>", employee "e-<key>".
    static void staff(const QString &key, const QVariant &name)
    {
        person(QStringLiteral("u-") + key, name);
        employee(QStringLiteral("e-") + key, QStringLiteral("u-") + key);
    }
    // The day stands before the type here but is bound last, as the column order wants.
    static void shift(const QString &id, const QString &employeeId, const QString &day, const QString &type,
                      const QString &start, const QString &end, const QString &org = kOrg)
    {
        exec("INSERT INTO employee_shifts (id, organization_id, employee_id, type, start_time, end_time, day, created_at, "
             "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
             {id, org, employeeId, type, start, end, day});
    }
};
