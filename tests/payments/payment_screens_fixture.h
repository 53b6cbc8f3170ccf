/*
 * Puts customers, a supplier, a bank account and two selectable banks under the payment screens'
 * tests. SetUp adds rows on top of the cash-box fixture, registers the services and controllers as
 * lazy factories and installs the registry. TearDown undoes this in reverse order.
 */
#pragma once

// The cash-box screens' window with the payment and banks controllers registered, a customer and a
// supplier of the signed-in pharmacy, and one Visa account at "ARAB BANK".

#include "money/cashbox_screens_fixture.h"

#include "bindings/registry.h"
#include "controllers/money/banks_controller.h"
#include "controllers/payment/payment_controller.h"
#include "services/money/banks_service.h"

class PaymentScreensTest : public CashboxScreensTest {
protected:
    static inline const QString kEmployee = QStringLiteral("emp-1");
    Registry registry;
    LanguageScope english{AppLanguage::English};

    void SetUp() override
    {
        CashboxScreensTest::SetUp();
        exec("INSERT INTO employees (id, organization_id, user_id) VALUES (?, ?, ?)", {kEmployee, kOrg, kUser});
        // Both customers are called Mona, so only the id or the email tells them apart.
        exec("INSERT INTO users (id, name, email) VALUES ('user-c', 'Mona', 'mona@x.ps'), ('user-c2', 'Mona', 'mona2@x.ps'), "
             "('user-s', 'Pharma Co', 'co@x.ps')");
        exec("INSERT INTO customers (id, organization_id, user_id) VALUES ('cust-1', ?, 'user-c'), ('cust-2', ?, 'user-c2')",
             {kOrg, kOrg});
        exec("INSERT INTO suppliers (id, organization_id, user_id) VALUES ('sup-1', ?, 'user-s')", {kOrg});
        bank("bank-a", "ARAB BANK");
        account("acc-a1", "bank-a");
        registry.lazy<BanksService>([](Registry &) { return std::make_unique<BanksService>(); });
        registry.lazy<BanksController>([](Registry &r) { return std::make_unique<BanksController>(r.get<BanksService>()); });
        registry.lazy<PaymentController>([](Registry &) { return std::make_unique<PaymentController>(); });
        // The global registry now points at a member of this fixture, so TearDown has to install
        // nullptr before the object goes away.
        Registry::install(&registry);
        BankModel visa;
        visa.id = QStringLiteral("bank-a");
        visa.title = QStringLiteral("ARAB BANK");
        visa.organizationBankId = QStringLiteral("acc-a1");
        visa.acceptsVisa = true;
        BankModel plain;
        plain.id = QStringLiteral("bank-q");
        plain.title = QStringLiteral("Quds Bank");
        // acceptsVisa is left at its default here, which gives tests a bank without Visa beside
        // the one that has it.
        plain.organizationBankId = QStringLiteral("acc-q1");
        registry.get<BanksController>().selectedBanks.set({visa, plain});
    }
    void TearDown() override
    {
        while (AppNavigator::canPop())
            AppNavigator::pop();
        // Work left over from the popped screens runs now, while their controllers can still be
        // found.
        QCoreApplication::processEvents();
        Registry::install(nullptr);
        CashboxScreensTest::TearDown();
    }
    static QString snack() { return AppSnackBar::currentKey().value_or(QString()); }
};
