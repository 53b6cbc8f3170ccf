// The partners' records and their capital movements, the share splits, and the loans with their
// repayments: every money movement written together with its ledger row.
#include "money/money_fixture.h"

#include "core/error/state_errors.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "services/loans/loans_service.h"
#include "services/money/ledger_service.h"
#include "services/partners/organization_partners_service.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Runs both services against the test database and reads the results back with SQL, so the checks
// are made on stored rows, soft-deleted ones included. The helpers wait for each task to finish
// before returning, which lets a test query the tables on the very next line.
class PartnersLoansTest : public MoneyTest {
protected:
    OrganizationPartnersService partners;
    LoansService loans;

    void SetUp() override
    {
        MoneyTest::SetUp();
        // This adds a row for kOrg alone; the tests use kOtherOrg as the foreign pharmacy whose
        // calls must change or return nothing.
        exec("INSERT INTO organizations (id, name, created_at, updated_at) VALUES (?, 'P', '2025-01-01T00:00:00.000', "
             "'2025-01-01T00:00:00.000')",
             {kOrg});
    }
    // The zero defaults match what the form sends for later partners. Tests that need a first
    // partner pass 100 and 100 themselves.
    QString partner(const QString &name, const QString &type = "partner", double profit = 0, double loss = 0)
    {
        return awaitTask(partners.createPartner(name, std::nullopt, kOrg, type, profit, loss));
    }
    // Records a movement paid in cash and returns its id. The kind chooses the service method, and
    // anything other than the two named kinds goes to recordWithdrawal. The fixed default time
    // lets a test compare occurred_at as exact text.
    QString movement(const QString &partnerId, const QString &kind, double amount, const QDateTime &at = QDateTime(QDate(2026, 3, 1), QTime(9, 0)))
    {
        using Record = QCoro::Task<QString> (OrganizationPartnersService::*)(QString, QString, double, QDateTime, std::optional<QString>,
                                                                             QString, std::optional<QString>, std::optional<QString>, QString);
        // One pointer type serves all three methods because their parameter lists are identical.
        // Changing the parameters of one of them stops this from compiling.
        const Record record = kind == "contribution"         ? &OrganizationPartnersService::recordContribution
                              : kind == "capital_withdrawal" ? &OrganizationPartnersService::recordCapitalWithdrawal
                                                             : &OrganizationPartnersService::recordWithdrawal;
        return awaitTask((partners.*record)(kOrg, partnerId, amount, at, std::nullopt, "cash", std::nullopt, std::nullopt, kUser));
    }
    // Deleting keeps the ledger row and fills deleted_at, so the filter is what separates a live
    // entry from a removed one. It matches on the source id alone, across source types.
    static int liveLedger(const QString &sourceId)
    {
        return count("ledger_entries", "source_id = ? AND deleted_at IS NULL", {sourceId});
    }
    // Takes a loan into a bank wallet at 10:30, a time of day that shows where the clock time is
    // kept and where just the day is. A non-empty created value replaces the stored creation time,
    // which takeLoan has no parameter for; the list order test depends on it.
    QString loan(double principal, const QString &lender = "بنك فلسطين", const QString &created = QString())
    {
        const QString id = awaitTask(loans.takeLoan(kOrg, kUser, lender, principal, QDateTime(QDate(2026, 3, 8), QTime(10, 30)), "", "bank",
                                                    QStringLiteral("bank-1"), QStringLiteral("acct-1")));
        if (!created.isEmpty())
            exec("UPDATE loans SET created_at = ? WHERE id = ?", {created, id});
        return id;
    }
    // Repays from cash, although the loan came in through a bank, so the two ledger rows of one
    // loan use different wallets.
    void repay(const QString &loanId, double amount, const QString &description = "سداد")
    {
        awaitTask(loans.repay(kOrg, kUser, loanId, amount, QDateTime(QDate(2026, 4, 1), QTime(0, 0)), description, "cash", std::nullopt,
                              std::nullopt));
    }
    // Reads the stored balance rather than a value held by the service. A null column would read
    // as 0 here.
    static double outstanding(const QString &loanId)
    {
        return value("SELECT outstanding FROM loans WHERE id = ?", {loanId}).toDouble();
    }
};

template <typename F>
QString failureOf(F &&call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<none>");
}

TEST_F(PartnersLoansTest, RecordsReadLooseValuesAsTheirFieldsSay)
{
    struct Flag {
        QVariant stored;
        bool on;
    };
    // Just five stored forms count as on: true, 1, "1", "true" and "t". The match is exact, so 2,
    // "yes" and a capital "T" read as off, as does null.
    const QList<Flag> flags{{true, true}, {1, true}, {"1", true}, {"true", true}, {"t", true}, {false, false},
                            {0, false},   {2, false}, {"yes", false}, {"T", false}, {QVariant(), false}};
    for (const Flag &f : flags) {
        const auto m = OrganizationPartnerModel::fromMap({{"profit_share_custom", f.stored}});
        EXPECT_EQ(m.profitShareCustom, f.on) << f.stored.toString().toStdString();
    }
    // Numbers held as text are parsed, and text that is no number becomes 0. A null opening share
    // must stay absent instead of becoming 0, because 0 is a real share in a saved split. The
    // missing type falls back to "owner".
    const auto bare = OrganizationPartnerModel::fromMap({{"profit_share", "33.5"}, {"loss_share", "abc"}, {"opening_capital_share", QVariant()}});
    EXPECT_EQ(bare.type, "owner");
    EXPECT_EQ(bare.id, "");
    EXPECT_DOUBLE_EQ(bare.profitShare, 33.5);
    EXPECT_DOUBLE_EQ(bare.lossShare, 0);
    EXPECT_FALSE(bare.openingCapitalShare.has_value());
    // The map has no created_at, so the model has to supply a valid time itself.
    EXPECT_TRUE(bare.createdAt.isValid());
    // With no kind in the map the movement reads as a contribution.
    const auto movement = OrganizationPartnerContributionModel::fromMap({{"amount", "12.5"}, {"description", QVariant()}});
    EXPECT_TRUE(movement.isContribution());
    EXPECT_DOUBLE_EQ(movement.amount, 12.5);
    EXPECT_FALSE(movement.description.has_value());
    EXPECT_TRUE(OrganizationPartnerContributionModel::fromMap({{"kind", "capital_withdrawal"}}).isCapitalWithdrawal());
    // A null amount becomes 0, but a date that cannot be parsed is left empty instead of being
    // replaced with some day.
    const LoanModel l = LoanModel::fromMap({{"principal", "1000"}, {"outstanding", QVariant()}, {"taken_at", "not a day"}});
    EXPECT_DOUBLE_EQ(l.principal, 1000);
    EXPECT_DOUBLE_EQ(l.outstanding, 0);
    EXPECT_FALSE(l.takenAt.has_value());
}

// Follows partners through creation, editing and listing. Names and notes are trimmed, blank notes
// are stored as NULL, and a type of mudarib forces the loss share to 0 on both creation and
// update.
TEST_F(PartnersLoansTest, PartnersAreCreatedEditedAndKeptToTheirPharmacy)
{
    struct Case {
        // The given shares are what the caller passes; profit and loss are what must end up
        // stored.
        const char *name, *type;
        double givenProfit, givenLoss, profit, loss;
    };
    // the form passes 100/100 for the first partner and 0/0 later; a working partner bears no loss
    const QList<Case> cases{{"A", "owner", 100, 100, 100, 100}, {"M", "mudarib", 100, 100, 100, 0}, {"B", "partner", 0, 0, 0, 0}};
    for (const Case &c : cases) {
        const QString id = partner(QString::fromUtf8(c.name), c.type, c.givenProfit, c.givenLoss);
        const auto row = rows("SELECT profit_share, loss_share, profit_share_custom, notes FROM organization_partners WHERE id = ?", {id}).first();
        EXPECT_DOUBLE_EQ(row.value("profit_share").toDouble(), c.profit) << c.name;
        EXPECT_DOUBLE_EQ(row.value("loss_share").toDouble(), c.loss) << c.name;
        // Null means no choice has been made yet. saveShares later sets the flag to 1 and
        // useCapitalShares sets it to 0.
        EXPECT_TRUE(row.value("profit_share_custom").isNull());
    }
    // Spaces are trimmed before the check, so a blank name is refused with the same message as an
    // empty one.
    EXPECT_EQ(failureOf([&] { awaitTask(partners.createPartner("   ", std::nullopt, kOrg, "partner", 0, 0)); }), "Partner name is required");
    // The loss share of 40 gives the switch to mudarib below something to clear.
    const QString id = awaitTask(partners.createPartner("  سامي  ", QStringLiteral("   "), kOrg, "investor", 0, 40));
    EXPECT_EQ(value("SELECT name FROM organization_partners WHERE id = ?", {id}).toString(), "سامي");
    EXPECT_TRUE(value("SELECT notes FROM organization_partners WHERE id = ?", {id}).isNull());

    awaitTask(partners.updatePartner(id, "سامي", QStringLiteral("  شريك قديم "), "mudarib", kOrg));
    auto row = rows("SELECT type, loss_share, notes FROM organization_partners WHERE id = ?", {id}).first();
    EXPECT_EQ(row.value("type").toString(), "mudarib");
    EXPECT_DOUBLE_EQ(row.value("loss_share").toDouble(), 0);
    EXPECT_EQ(row.value("notes").toString(), "شريك قديم");
    awaitTask(partners.updatePartner(id, "سامي", QStringLiteral(" "), "partner", kOrg));
    row = rows("SELECT type, loss_share, notes FROM organization_partners WHERE id = ?", {id}).first();
    EXPECT_EQ(row.value("type").toString(), "partner");
    EXPECT_DOUBLE_EQ(row.value("loss_share").toDouble(), 0); // back from mudarib, the loss share stays 0
    EXPECT_TRUE(row.value("notes").isNull());
    EXPECT_EQ(failureOf([&] { awaitTask(partners.updatePartner(id, "", std::nullopt, "partner", kOrg)); }), "Partner name is required");

    // another pharmacy's id reaches nothing
    awaitTask(partners.updatePartner(id, "غريب", std::nullopt, "owner", kOtherOrg));
    EXPECT_EQ(value("SELECT name FROM organization_partners WHERE id = ?", {id}).toString(), "سامي");
    const QList<OrganizationPartnerModel> list = awaitTask(partners.listPartners(kOrg));
    // Three partners from the table plus the investor make 4; the refused blank name added no row.
    ASSERT_EQ(list.size(), 4);
    EXPECT_TRUE(awaitTask(partners.listPartners(kOtherOrg)).isEmpty());
}

// A movement is two rows, its own record and a ledger entry linked by source_id. They must be
// written together, removed together, and rolled back together when the write fails.
TEST_F(PartnersLoansTest, EachMovementWritesItsLedgerHalfAndItsDeleteRemovesBoth)
{
    const QString p = partner("A", "owner", 100, 100);
    struct Case {
        const char *kind, *ledgerKind, *direction;
    };
    // The ledger uses its own names: a "withdrawal" keeps that kind in its own table but appears
    // in the ledger as "profit_withdrawal".
    const QList<Case> cases{{"contribution", "capital_contribution", "in"},
                            {"capital_withdrawal", "capital_withdrawal", "out"},
                            {"withdrawal", "profit_withdrawal", "out"}};
    for (const Case &c : cases) {
        // The pair 0.004 and 0.006 brackets the smallest accepted amount. The accepted one is
        // stored unrounded, as the check for 0.006 in the ledger shows.
        EXPECT_EQ(failureOf([&] { movement(p, c.kind, 0.004); }), "Amount must be positive") << c.kind;
        const QString id = movement(p, c.kind, 0.006);
        EXPECT_EQ(value("SELECT kind FROM organization_partner_contributions WHERE id = ?", {id}).toString(), c.kind);
        const auto ledger = rows("SELECT kind, direction, wallet_kind, user_id, amount, occurred_at FROM ledger_entries WHERE source_type = "
                                 "'OrganizationPartnerContribution' AND source_id = ? AND deleted_at IS NULL",
                                 {id});
        ASSERT_EQ(ledger.size(), 1) << c.kind;
        EXPECT_EQ(ledger.first().value("kind").toString(), c.ledgerKind);
        EXPECT_EQ(ledger.first().value("direction").toString(), c.direction);
        // The ledger carries the time of the movement, not the time at which it was written.
        EXPECT_EQ(ledger.first().value("occurred_at").toString(), "2026-03-01T09:00:00.000");
        EXPECT_DOUBLE_EQ(ledger.first().value("amount").toDouble(), 0.006);
        awaitTask(partners.softDeleteContribution(id, kOrg));
        EXPECT_EQ(count("organization_partner_contributions", "id = ? AND deleted_at IS NULL", {id}), 0);
        EXPECT_EQ(liveLedger(id), 0);
    }
    // This count has no deleted_at filter, so it finds the three accepted movements even though
    // each was soft-deleted.
    EXPECT_EQ(count("organization_partner_contributions"), 3); // the refused ones wrote nothing

    // a bank wallet carries both ids; an acting user who resolves to nobody rolls both rows back
    const QString viaBank = awaitTask(partners.recordContribution(kOrg, p, 500, QDateTime(QDate(2026, 3, 2), QTime(0, 0)), QStringLiteral("رأس مال"),
                                                                  "bank", QStringLiteral("bank-1"), QStringLiteral("acct-1"), kUser));
    const auto bankRow = rows("SELECT bank_id, organization_bank_id, description FROM ledger_entries WHERE source_id = ?", {viaBank}).first();
    EXPECT_EQ(bankRow.value("bank_id").toString(), "bank-1");
    EXPECT_EQ(bankRow.value("organization_bank_id").toString(), "acct-1");
    EXPECT_EQ(bankRow.value("description").toString(), "رأس مال");
    EXPECT_ANY_THROW(awaitTask(partners.recordWithdrawal(kOrg, p, 10, Clock::now(), std::nullopt, "cash", std::nullopt, std::nullopt, "nobody")));
    // The one live row in each table is the bank contribution, so the failed withdrawal left
    // neither half behind.
    EXPECT_EQ(count("organization_partner_contributions", "deleted_at IS NULL"), 1);
    EXPECT_EQ(count("ledger_entries", "deleted_at IS NULL"), 1);
    // another pharmacy cannot delete the movement
    awaitTask(partners.softDeleteContribution(viaBank, kOtherOrg));
    EXPECT_EQ(liveLedger(viaBank), 1);
}

// Deletion of a partner is blocked by live movements and allowed again once they are soft-deleted.
TEST_F(PartnersLoansTest, APartnerWithALiveMovementIsKept)
{
    const QString p = partner("A", "owner", 100, 100);
    const QString m = movement(p, "contribution", 100);
    // StateError is caught by type so that its message field can be compared directly. ADD_FAILURE
    // does not leave the function, so the state checks below still run if nothing is thrown.
    try {
        awaitTask(partners.softDeletePartner(kOrg, p));
        ADD_FAILURE() << "deleted a partner with a live movement";
    } catch (const StateError &e) {
        EXPECT_EQ(e.message, "PARTNER_HAS_MOVEMENTS");
    }
    EXPECT_EQ(count("organization_partners", "id = ? AND deleted_at IS NULL", {p}), 1);
    awaitTask(partners.softDeleteContribution(m, kOrg));
    awaitTask(partners.softDeletePartner(kOrg, p)); // only deleted movements left
    EXPECT_EQ(count("organization_partners", "id = ? AND deleted_at IS NULL", {p}), 0);
}

// Agreed shares need an entry for every live partner and a total of a hundred within a small
// tolerance. A refused save must leave the earlier figures in place.
TEST_F(PartnersLoansTest, AgreedSharesMustCoverEveryPartnerAndAddUpToAHundred)
{
    struct Case {
        QList<double> shares;
        const char *failure; // none: saved
    };
    // The second and fourth rows both come to 99.99 in decimal, yet the first of them is saved and
    // the other refused. They sit at the very edge of the tolerance, so changing the limit, the
    // number type or the way the sum is built may flip one of them.
    const QList<Case> cases{{{33.33, 33.33, 33.34}, nullptr},
                            {{50, 49.99, 0}, nullptr},
                            {{33.33, 33.33, 33.3}, "مجموع نسب الأرباح لازم يساوي 100٪ (حالياً 99.96٪)"},
                            {{33.33, 33.33, 33.33}, "مجموع نسب الأرباح لازم يساوي 100٪ (حالياً 99.99٪)"}};
    const QStringList ids{partner("A", "owner", 100, 100), partner("B"), partner("C", "mudarib")};
    for (const Case &c : cases) {
        OrganizationPartnersService::Shares map;
        for (int i = 0; i < ids.size(); ++i)
            map.insert(ids.at(i), c.shares.at(i));
        const QString failure = failureOf([&] { awaitTask(partners.saveShares(kOrg, map)); });
        EXPECT_EQ(failure, c.failure ? QString::fromUtf8(c.failure) : QStringLiteral("<none>"));
        if (!c.failure) {
            EXPECT_DOUBLE_EQ(value("SELECT profit_share FROM organization_partners WHERE id = ?", {ids.at(1)}).toDouble(), c.shares.at(1));
        }
    }
    EXPECT_EQ(count("organization_partners", "profit_share_custom = 1"), 3);
    // B alone already holds 100, so the total is right and the refusal comes from the absent
    // entries. The message names the partners left out.
    EXPECT_EQ(failureOf([&] { awaitTask(partners.saveShares(kOrg, {{ids.at(1), 100}})); }), "Missing shares for: A، C");

    awaitTask(partners.useCapitalShares(kOrg));
    EXPECT_EQ(count("organization_partners", "profit_share_custom = 0"), 3);
    // The 50 comes from the second case, the last one saved. The two refused saves did not touch
    // it, and going back to capital shares changed the flag without clearing the agreed figure.
    EXPECT_DOUBLE_EQ(value("SELECT profit_share FROM organization_partners WHERE id = ?", {ids.at(0)}).toDouble(), 50); // kept
}

// Unlike the agreed shares, the opening split may leave partners out: they count as 0 and are
// stored as 0. Passing no split at all resets the column to NULL for everyone.
TEST_F(PartnersLoansTest, TheOpeningSplitStoresZeroForAnOmittedPartnerAndNullWhenCleared)
{
    const QString a = partner("A", "owner", 100, 100);
    const QString b = partner("B");
    // B is missing here too, but the complaint is about the total, 60 plus 0, and not about a
    // missing partner.
    EXPECT_EQ(failureOf([&] { awaitTask(partners.saveOpeningCapitalShares(kOrg, OrganizationPartnersService::Shares{{a, 60}})); }),
              "مجموع توزيع رأس المال الافتتاحي لازم يساوي 100٪ (حالياً 60.00٪)");
    awaitTask(partners.saveOpeningCapitalShares(kOrg, OrganizationPartnersService::Shares{{a, 100}}));
    EXPECT_DOUBLE_EQ(value("SELECT opening_capital_share FROM organization_partners WHERE id = ?", {b}).toDouble(), 0);
    // A NULL would also convert to 0 in the check above, so this line is what proves that a zero
    // was really stored.
    EXPECT_FALSE(value("SELECT opening_capital_share FROM organization_partners WHERE id = ?", {b}).isNull());
    awaitTask(partners.saveOpeningCapitalShares(kOrg, std::nullopt));
    EXPECT_EQ(count("organization_partners", "opening_capital_share IS NULL"), 2);
}

// Rows are inserted directly to control ids and times. The list must skip deleted rows, sort by
// latest day and then higher id, and stop at 200.
TEST_F(PartnersLoansTest, TheMovementLogHoldsThe200LatestWithTiesByTheHigherId)
{
    const QString p = partner("A", "owner", 100, 100);
    for (int i = 0; i < 250; ++i) {
        // Integer division puts two rows on each day: 246 and 247 share day 123, 248 and 249 share
        // day 124. Every pair is therefore a tie for the id to settle.
        const QString at = QDate(2025, 1, 1).addDays(i / 2).toString("yyyy-MM-dd") + "T00:00:00.000"; // two a day
        exec("INSERT INTO organization_partner_contributions (id, organization_id, organization_partner_id, kind, amount, occurred_at, "
             "created_at, updated_at) VALUES (?, ?, ?, 'contribution', 1, ?, ?, ?)",
             {QStringLiteral("m-%1").arg(i, 3, 10, QLatin1Char('0')), kOrg, p, at, at, at});
    }
    exec("UPDATE organization_partner_contributions SET deleted_at = '2026-01-01T00:00:00.000' WHERE id = 'm-249'");
    const auto list = awaitTask(partners.listContributions(kOrg, p));
    ASSERT_EQ(list.size(), 200);
    EXPECT_EQ(list.at(0).id, "m-248"); // the day of m-248 and m-249; m-249 is deleted
    EXPECT_EQ(list.at(1).id, "m-247");
    EXPECT_EQ(list.at(2).id, "m-246");
    // With m-249 deleted, the 200 latest run from 248 down to 49, since 248 - 49 + 1 = 200. Had
    // the deleted row used up a place, the list would end at m-050.
    EXPECT_EQ(list.last().id, "m-049");
    EXPECT_TRUE(awaitTask(partners.listContributions(kOtherOrg, p)).isEmpty());
}

TEST_F(PartnersLoansTest, TakingALoanPutsThePrincipalIntoTheWallet)
{
    EXPECT_EQ(failureOf([&] { loan(0.004); }), "Principal must be positive");
    EXPECT_EQ(count("loans"), 0);
    const QString id = loan(10000, "بنك فلسطين");
    const auto row = rows("SELECT principal, outstanding, taken_at, notes FROM loans WHERE id = ?", {id}).first();
    EXPECT_DOUBLE_EQ(row.value("outstanding").toDouble(), 10000);
    // The loan keeps the day alone, while its ledger entry below keeps the full time of 10:30.
    EXPECT_EQ(row.value("taken_at").toString(), "2026-03-08");
    EXPECT_EQ(row.value("notes").toString(), "");
    // A null would also read as empty text, so this separates the two. Taking a loan stores an
    // empty note as given, whereas updateDetails turns a blank note into NULL.
    EXPECT_FALSE(row.value("notes").isNull());
    const auto ledger = rows("SELECT kind, direction, description, occurred_at, bank_id, organization_bank_id FROM ledger_entries "
                             "WHERE source_type = 'Loan' AND source_id = ?",
                             {id});
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_EQ(ledger.first().value("kind").toString(), "loan_take");
    EXPECT_EQ(ledger.first().value("direction").toString(), "in");
    EXPECT_EQ(ledger.first().value("description").toString(), "Loan from بنك فلسطين");
    EXPECT_EQ(ledger.first().value("occurred_at").toString(), "2026-03-08T10:30:00.000");
    EXPECT_EQ(ledger.first().value("organization_bank_id").toString(), "acct-1");
}

TEST_F(PartnersLoansTest, ARepaymentLowersTheBalanceReadInsideItsWrite)
{
    struct Case {
        double principal, amount;
        const char *failure;
        double left;
    };
    // An overshoot of 0.004 is accepted and leaves -0.004, because the balance is not clamped to
    // zero; 0.006 over is refused. An amount of 0.005 still counts as not positive, so the
    // smallest valid repayment lies above it.
    const QList<Case> cases{{100, 100, nullptr, 0},
                            {100, 100.004, nullptr, -0.004},
                            {100, 100.006, "Repayment 100.006 exceeds outstanding 100", 100},
                            {100, 0.005, "Amount must be positive", 100}};
    for (const Case &c : cases) {
        const QString id = loan(c.principal);
        const QString failure = failureOf([&] { repay(id, c.amount); });
        EXPECT_EQ(failure, c.failure ? QString::fromUtf8(c.failure) : QStringLiteral("<none>")) << c.amount;
        // The balance comes from subtracting doubles, so 100 - 100.004 is compared with a margin
        // and not exactly.
        EXPECT_NEAR(outstanding(id), c.left, 1e-9) << c.amount;
        // A refused repayment must leave no ledger row, or the wallet would drop while the debt
        // stayed the same.
        EXPECT_EQ(count("ledger_entries", "source_id = ? AND kind = 'loan_repay' AND direction = 'out'", {id}), c.failure ? 0 : 1);
    }
    const QString id = loan(1000);
    // After 1000 - 300 a remembered balance would be 700 and would let another 300 through. The
    // stored 200 must win, so the refusal quotes 200.
    repay(id, 300);
    // a repayment that arrived meanwhile (another device): the next one starts from the stored balance
    exec("UPDATE loans SET outstanding = 200 WHERE id = ?", {id});
    EXPECT_EQ(failureOf([&] { repay(id, 300); }), "Repayment 300 exceeds outstanding 200");
    repay(id, 200);
    EXPECT_NEAR(outstanding(id), 0, 1e-9);
    // A foreign pharmacy gets an error here, unlike updateDetails and softDelete, which quietly
    // change nothing.
    EXPECT_EQ(failureOf([&] { awaitTask(loans.repay(kOtherOrg, kUser, id, 1, Clock::now(), "x", "cash", std::nullopt, std::nullopt)); }),
              QStringLiteral("Loan %1 not found").arg(id));
}

// Edits reach the lender, notes and day, leaving the principal and ledger alone. Deleting a loan
// soft-deletes its taking and its repayments together, so the wallet and the balance sheet both
// return to zero.
TEST_F(PartnersLoansTest, EditingTouchesOnlyTheDetailsAndDeletingTakesEveryMovementAlong)
{
    const QString id = loan(1000, "أبو سامي");
    awaitTask(loans.updateDetails(id, "  أبو خالد ", QStringLiteral("  "), QDateTime(QDate(2026, 2, 1), QTime(0, 0)), kOrg));
    auto row = rows("SELECT lender, notes, taken_at, principal FROM loans WHERE id = ?", {id}).first();
    EXPECT_EQ(row.value("lender").toString(), "أبو خالد");
    EXPECT_TRUE(row.value("notes").isNull());
    EXPECT_EQ(row.value("taken_at").toString(), "2026-02-01");
    // The description was composed when the loan was taken, so it keeps the earlier lender name
    // after the edit.
    EXPECT_EQ(value("SELECT description FROM ledger_entries WHERE source_id = ? AND kind = 'loan_take'", {id}).toString(), "Loan from أبو سامي");
    EXPECT_EQ(failureOf([&] { awaitTask(loans.updateDetails(id, " ", std::nullopt, std::nullopt, kOrg)); }), "Lender is required");
    awaitTask(loans.updateDetails(id, "غريب", std::nullopt, std::nullopt, kOtherOrg));
    EXPECT_EQ(value("SELECT lender FROM loans WHERE id = ?", {id}).toString(), "أبو خالد");

    repay(id, 100);
    repay(id, 150);
    // The balance sheet shows what is still owed: 1000 - 100 - 150 = 750.
    EXPECT_MONEY(awaitTask(BalanceSheetService().compute(Clock::now(), kOrg)).loans, 750);
    awaitTask(loans.softDelete(id, kOtherOrg));
    // Three rows are one loan_take and two loan_repay; a delete from the foreign pharmacy leaves
    // them all live.
    EXPECT_EQ(count("ledger_entries", "source_id = ? AND deleted_at IS NULL", {id}), 3);
    awaitTask(loans.softDelete(id, kOrg));
    EXPECT_EQ(count("ledger_entries", "source_id = ? AND deleted_at IS NOT NULL", {id}), 3);
    EXPECT_MONEY(awaitTask(BalanceSheetService().compute(Clock::now(), kOrg)).loans, 0);
    // Before the delete these rows added up to +1000 - 100 - 150 = 750. Leaving any one of them
    // live would make this sum differ from zero.
    EXPECT_MONEY(awaitTask(LedgerService().signedSum(kOrg)), 0);
}

TEST_F(PartnersLoansTest, TheLoanListIsLiveAndNewestCreatedFirst)
{
    const QString older = loan(500, "أ", "2026-01-01T00:00:00.000");
    const QString newer = loan(700, "ب", "2026-02-01T00:00:00.000");
    exec("UPDATE loans SET taken_at = '2020-01-01' WHERE id = ?", {newer}); // the day does not order the list
    // The test holds this pointer and deletes it at the end, once the last update has been seen.
    LoansWatch *watch = loans.watchLoans(kOrg, nullptr);
    QList<LoanModel> last;
    // Each signal carries the whole list, so the newest one simply replaces the last. Using the
    // watch as context ends the connection when it is deleted.
    QObject::connect(watch, &LoansWatch::loans, watch, [&last](const QList<LoanModel> &list) { last = list; });
    // Updates arrive asynchronously, so the test waits for the condition. It is an assertion
    // because the indexing below needs two entries.
    ASSERT_EVENTUALLY(last.size() == 2);
    EXPECT_EQ(last.at(0).id, newer);
    EXPECT_EQ(last.at(1).id, older);
    repay(older, 200);
    // The size alone would already hold for the list from before the repayment, so the wait also
    // needs the new balance, 500 - 200 = 300. The size is tested first to keep at(1) in range.
    ASSERT_EVENTUALLY(last.size() == 2 && std::abs(last.at(1).outstanding - 300) < 1e-9);
    awaitTask(loans.softDelete(newer, kOrg));
    ASSERT_EVENTUALLY(last.size() == 1);
    delete watch;
}

} // namespace
