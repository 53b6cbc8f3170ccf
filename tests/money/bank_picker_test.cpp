/*
 * Tests choosing a bank account for a payment, and the small controls around that choice. The
 * fixture installs a Registry with the banks service and controller, setAccounts fills the
 * controller's selectedBanks, and BankDropdownField shows either a select box or a drop-down
 * depending on that list. A pick travels two ways: the bank title goes into controllerText, and a
 * BankPick with the account goes to the callback, which stores it in lastPick. The last two tests
 * check the date chip, the visa switch and the fields row on their own.
 */
#include "cashbox_screens_fixture.h"

#include "bindings/registry.h"
#include "controllers/money/banks_controller.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "services/money/banks_service.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"
#include "views/payment/widgets/bank_required_dialog.h"
#include "views/payment/widgets/payment_form_controls.h"

#include <QLineEdit>
#include <QTest>

namespace {
// bankId names the bank and accountId the organization's account there, so two entries may share a
// bankId. Without a label the display name is the title alone.
BankModel accountAt(const QString &bankId, const QString &title, const QString &accountId, std::optional<QString> label = std::nullopt,
                    bool visa = false)
{
    BankModel b;
    b.id = bankId;
    b.title = title;
    b.organizationBankId = accountId;
    b.label = label;
    b.acceptsVisa = visa;
    return b;
}

class BankPickerTest : public CashboxScreensTest {
protected:
    Registry registry;
    QLineEdit controllerText;
    std::optional<BankPick> lastPick;
    // The checks compare English texts such as "Add a bank first", so the language is fixed for
    // the life of the fixture.
    LanguageScope english{AppLanguage::English};

    void SetUp() override
    {
        CashboxScreensTest::SetUp();
        // Both are built on first use, and the controller's factory fetches the service from the
        // same registry.
        registry.lazy<BanksService>([](Registry &) { return std::make_unique<BanksService>(); });
        registry.lazy<BanksController>([](Registry &r) { return std::make_unique<BanksController>(r.get<BanksService>()); });
        Registry::install(&registry);
    }
    void TearDown() override
    {
        // The hook and the installed registry outlive a single test. The hook may capture a local
        // variable of the test and the registry is a member of this fixture, so both are cleared
        // before those objects are gone.
        BankRequiredDialog::openCashboxForTests() = nullptr;
        Registry::install(nullptr);
        CashboxScreensTest::TearDown();
    }
    // Works before a field exists as well as after, since get creates the controller when it is
    // first asked for.
    void setAccounts(QList<BankModel> list) { registry.get<BanksController>().selectedBanks.set(std::move(list)); }
    BankDropdownField *field()
    {
        auto *f = new BankDropdownField(&controllerText, "Bank", "Choose a bank", [this](const BankPick &p) { lastPick = p; });
        AppNavigator::push(QStringLiteral("/test"), f);
        return f;
    }
};
} // namespace

TEST_F(BankPickerTest, WithoutAccountsTheSelectBoxOpensTheBankRequiredDialog)
{
    BankDropdownField *f = field();
    // Just one of the two controls exists at a time: the select box while the list is empty, the
    // drop-down otherwise.
    ASSERT_NE(f->selectBox(), nullptr);
    EXPECT_EQ(f->dropdown(), nullptr);
    EXPECT_EQ(f->selectBox()->shownText(), "Choose a bank");
    bool opened = false;
    // The hook takes the place of opening the cash box and only records that it was asked for.
    BankRequiredDialog::openCashboxForTests() = [&] { opened = true; };
    QTest::mouseClick(f->selectBox(), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_TRUE(allText(dialog()).contains("Add a bank first"));
    dialog()->finish(true);
    ASSERT_EVENTUALLY(opened);
    EXPECT_EQ(dialog(), nullptr); // closed before the cash box opens
}

TEST_F(BankPickerTest, EntriesAndPicks)
{
    // a1 and a2 belong to the same bank b1 and differ only in label and visa support.
    setAccounts({accountAt("b1", "Alpha Bank", "a1", QStringLiteral("Main"), true), accountAt("b1", "Alpha Bank", "a2", QStringLiteral("Salaries")),
                 accountAt("b2", "Beta Bank", "a3")});
    BankDropdownField *f = field();

    // A text matching a bank title apart from case adds no made-up entry.
    controllerText.setText("beta bank");
    // "beta bank" is recognised as Beta Bank, so the list stays at three and the proper title is
    // shown as selected.
    EXPECT_EQ(f->_accounts().size(), 3);
    EXPECT_EQ(f->_selectedDisplay(f->_accounts()), "Beta Bank");

    // Two accounts at one bank are told apart by their display names; a pick reports the account.
    EXPECT_EQ(BankDropdownField::displayName(f->_accounts().at(0)), QStringLiteral(u"Alpha Bank — Main"));
    f->_onPicked(QStringLiteral(u"Alpha Bank — Salaries"));
    ASSERT_TRUE(lastPick);
    EXPECT_EQ(lastPick->organizationBankId, QStringLiteral("a2"));
    EXPECT_FALSE(lastPick->acceptsVisa);
    EXPECT_EQ(controllerText.text(), "Alpha Bank");
    // The text now says only "Alpha Bank", which fits both a1 and a2. The field therefore has to
    // remember which account was picked to show the right one.
    EXPECT_EQ(f->_selectedDisplay(f->_accounts()), QStringLiteral(u"Alpha Bank — Salaries"));
    f->_onPicked(QStringLiteral(u"Alpha Bank — Main"));
    EXPECT_TRUE(lastPick->acceptsVisa);

    // A text naming no account comes first; picking it reports no account and keeps the text.
    controllerText.setText("Gamma");
    const QList<BankModel> entries = f->_accounts();
    // Three accounts plus the entry made from the text.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.first().title, "Gamma");
    EXPECT_FALSE(entries.first().organizationBankId);
    f->_onPicked("Gamma");
    // The pick before this one accepted visa, so this also shows that nothing of it carries over.
    EXPECT_FALSE(lastPick->organizationBankId);
    EXPECT_FALSE(lastPick->acceptsVisa);
    EXPECT_EQ(controllerText.text(), "Gamma");
}

TEST_F(BankPickerTest, TheDropDownFollowsTheAccountList)
{
    BankDropdownField *f = field();
    ASSERT_NE(f->selectBox(), nullptr);
    // The field is already on screen with its select box, and changing the list alone must swap in
    // the drop-down.
    setAccounts({accountAt("b2", "Beta Bank", "a3")});
    ASSERT_EVENTUALLY(f->dropdown() != nullptr);
    f->dropdown()->_showDropdown();
    ASSERT_NE(f->dropdown()->body(), nullptr);
    QTest::mouseClick(f->dropdown()->body()->row(0), Qt::LeftButton);
    ASSERT_EVENTUALLY(lastPick.has_value());
    EXPECT_EQ(lastPick->organizationBankId, QStringLiteral("a3"));
    EXPECT_EQ(controllerText.text(), "Beta Bank");
}

TEST_F(BankPickerTest, DateChipWarnsOnlyForAnotherDay)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Only the calendar day counts: both 00:00 and 23:59 of today pass without a warning. A date
    // one year back shows that the year is compared too.
    const struct {
        QDateTime date;
        bool backdated;
    } cases[] = {
        {now.addDays(-1), true},
        {QDateTime(now.date(), QTime(0, 0)), false},
        {QDateTime(now.date(), QTime(23, 59)), false},
        {now.addYears(-1), true},
    };
    for (const auto &c : cases) {
        PaymentDateChip chip(c.date, {});
        EXPECT_EQ(chip.backdated(), c.backdated) << c.date.toString().toStdString();
        // The chip is never shown in this loop, so isVisible would be false throughout.
        // isVisibleTo tells whether the note would appear along with the chip.
        EXPECT_EQ(chip.note()->isVisibleTo(&chip), c.backdated);
        EXPECT_EQ(chip.dateLabel()->text(), c.date.date().toString("yyyy-MM-dd"));
    }
    PaymentDateChip chip(now.addDays(-1), {});
    EXPECT_EQ(chip.note()->text(), "The payment and its cashbox and account-statement entries will be recorded on this date");
    int taps = 0;
    PaymentDateChip tappable(now, [&] { ++taps; });
    // The chip needs a size and must be shown before its box can be clicked.
    tappable.resize(300, 60);
    tappable.show();
    QTest::mouseClick(tappable.box(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(BankPickerTest, VisaToggleAndFieldsRow)
{
    std::optional<bool> changed;
    VisaPaymentToggle toggle(false, [&](bool v) { changed = v; });
    toggle.show();
    // The click reports the wanted value, true, through the callback.
    QTest::mouseClick(toggle.switchBox(), Qt::LeftButton);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(*changed);
    EXPECT_FALSE(toggle.switchBox()->isChecked()); // the owner holds the value

    auto *first = new QLabel("first");
    PaymentFieldsRow alone(first);
    alone.resize(400, 40);
    alone.show();
    // Lets the layout run before the width is read. A field alone in its row must take nearly all
    // of the 400 pixels.
    QCoreApplication::processEvents();
    EXPECT_GE(first->width(), 390);
}
