/*
 * Checks how a pharmacy finds its sibling branches and whether chain transfers are open to it.
 * Branches belong together when they share a manager id, and availability also needs the feature
 * flag on the selected pharmacy. The synchronous getters answer from what is already known, while
 * the awaited ones read the database and refresh that knowledge, so the order of calls in a test
 * decides what it sees. Sibling stock comes from snapshot rows, and the last test closes the
 * database to separate the calls that fall back from those that throw.
 */
#include "models/chain_stock/chain_stock_models.h"
#include "storages_fixture.h"
#include "support/eventually.h"

using namespace storages_test;

namespace {

class ChainTest : public DatabaseTest {
protected:
    // org-1 (selected) and org-2 share manager mgr; org-3 has another manager.
    void seedChain(const QVariant &flag = 1)
    {
        // The flag goes to org-1 alone, since availability is asked for the selected pharmacy.
        org("org-1", "mgr", "Alpha", flag);
        org("org-2", "mgr", "Beta");
        org("org-3", "other", "Gamma");
    }
    // With the default empty role list the siblings cannot come from the sign-in, so a test that
    // finds them has read the organizations table.
    void selectOrg1(const Json &roles = Json::array(), const char *type = "employee", Json permissions = Json::array())
    {
        signIn("user-1", roleJson("org-1", "Alpha", "mgr", type, permissions), roles);
    }
};

} // namespace

TEST_F(ChainTest, AvailabilityNeedsSiblingsAndTheFlag)
{
    // No selected pharmacy.
    EXPECT_FALSE(chain->isAvailable());
    EXPECT_FALSE(awaitTask(chain->isAvailableResolved()));
    EXPECT_TRUE(chain->siblingBranches().isEmpty());
    // Priming with nobody selected must simply return.
    chain->primeChainMembership();

    seedChain();
    selectOrg1();
    EXPECT_FALSE(chain->isAvailable()); // flag not read yet
    // This read brings in both the flag and the siblings, after which the synchronous
    // isAvailable() turns true.
    EXPECT_TRUE(awaitTask(chain->isAvailableResolved()));
    EXPECT_TRUE(chain->isAvailable());
    EXPECT_TRUE(chain->isInChain());

    // The sibling stays known after it is deleted; the flag follows the latest read.
    sql("UPDATE organizations SET deleted_at = 'x' WHERE id = 'org-2'");
    sql("UPDATE organizations SET chain_transfer_enabled = 0 WHERE id = 'org-1'");
    // Siblings are asked for again after the deletion and are still reported, so the false answers
    // that follow come from the flag alone. Chain membership ignores the flag and stays true.
    EXPECT_TRUE(awaitTask(chainStock->hasSiblingBranches("org-1")));
    EXPECT_FALSE(awaitTask(chain->isAvailableResolved()));
    EXPECT_FALSE(chain->isAvailable());
    EXPECT_TRUE(chain->isInChain());
}

// A stored 1, whole or floating, switches the feature on. Zero, null, another number such as 2 and
// a missing organization all read as off.
TEST_F(ChainTest, FeatureFlagValues)
{
    const std::vector<std::pair<QVariant, bool>> cases{{1, true}, {1.0, true}, {0, false}, {2, false}, {QVariant(), false}};
    int n = 0;
    for (const auto &[value, expected] : cases) {
        // The increment happens here, so a failure message shows the case's position counted from
        // 1.
        const QString id = QString("org-f%1").arg(n++);
        org(id, "m", "P", value);
        EXPECT_EQ(awaitTask(chain->_readFeatureFlag(id)), expected) << n;
    }
    EXPECT_FALSE(awaitTask(chain->_readFeatureFlag("missing")));
}

TEST_F(ChainTest, AloneInChainIsNotAvailableAndPrimeFillsCaches)
{
    org("org-1", "mgr", "Alpha", 1);
    selectOrg1();
    EXPECT_FALSE(awaitTask(chain->isAvailableResolved()));
    EXPECT_FALSE(chain->isAvailable());
    // The chain key exists without siblings.
    EXPECT_EQ(awaitTask(chain->_resolveChainKey()), std::optional<QString>("mgr"));

    org("org-2", "mgr", "Beta");
    // Priming works in the background and hands back nothing to await, so the test polls until the
    // new sibling has reached the synchronous getter.
    chain->primeChainMembership();
    ASSERT_EVENTUALLY(chain->isAvailable());
}

// From the roles, org-1 is dropped as the pharmacy itself, org-3 for its other manager and the
// second org-2 as a duplicate, the first name winning. A blank name is replaced by the id.
TEST_F(ChainTest, SiblingBranchesFromRolesAndDatabase)
{
    seedChain();
    org("org-4", "mgr", "");
    const Json roles = Json::array({roleJson("org-1", "Alpha", "mgr"), roleJson("org-2", "Beta (role)", "mgr"),
                                    roleJson("org-2", "Beta again", "mgr"), roleJson("org-3", "Gamma", "other"),
                                    roleJson("org-5", "", "mgr")});
    selectOrg1(roles);
    const QList<ChainSiblingBranch> fromRoles = chain->siblingBranches();
    ASSERT_EQ(fromRoles.size(), 2);
    EXPECT_EQ(fromRoles[0], (ChainSiblingBranch{"org-2", "Beta (role)"}));
    EXPECT_EQ(fromRoles[1], (ChainSiblingBranch{"org-5", "org-5"}));

    // The resolved list joins roles and table. Org-2 keeps its role name over the table's "Beta",
    // org-4 comes from the table alone and org-5 from the roles alone.
    const QList<ChainSiblingBranch> all = awaitTask(chain->siblingBranchesResolved());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], (ChainSiblingBranch{"org-2", "Beta (role)"}));
    EXPECT_EQ(all[1], (ChainSiblingBranch{"org-4", "org-4"}));
    EXPECT_EQ(all[2], (ChainSiblingBranch{"org-5", "org-5"}));
}

TEST_F(ChainTest, ChainKeyEmployeeAndPermission)
{
    org("org-1", "mgr-table", "Alpha");
    signIn("user-1", roleJson("org-1", "Alpha", ""), Json::array());
    // The role carries a blank manager id, so the key falls back to the organizations row. Once
    // that is null as well there is no key.
    EXPECT_EQ(awaitTask(chain->_resolveChainKey()), std::optional<QString>("mgr-table"));
    sql("UPDATE organizations SET manager_id = NULL");
    EXPECT_EQ(awaitTask(chain->_resolveChainKey()), std::nullopt);

    sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-own', 'org-1', 'user-1')");
    EXPECT_EQ(awaitTask(chain->_resolveEmployeeId("org-1", QString("user-1"))), std::optional<QString>("emp-own"));
    EXPECT_EQ(awaitTask(chain->_resolveEmployeeId("org-1", QString())), std::nullopt);
    // An active terminal operator takes precedence over the employee row found for the signed-in
    // user: emp-op is returned although emp-own still exists.
    TerminalOperatorState::active().set(TerminalOperatorState::ActiveOperator{"user-1", "org-1", "emp-op", "user-7"});
    EXPECT_EQ(awaitTask(chain->_resolveEmployeeId("org-1", QString("user-1"))), std::optional<QString>("emp-op"));

    try {
        // FAIL() is reached only if no exception was thrown, and it then leaves the test.
        chain->_requirePermission(ChainTransferService::kPermissionSend);
        FAIL();
    } catch (const ChainTransferPermissionError &e) {
        EXPECT_EQ(e.toString(), "ChainTransferPermissionError(chain_transfer_send)");
    }
    // The account's own permissions count once no terminal operator acts (an operator's replace them).
    TerminalOperatorState::clear();
    signIn("user-1", roleJson("org-1", "Alpha", "", "employee", Json::array({"chain_transfer_send"})), Json::array());
    EXPECT_NO_THROW(chain->_requirePermission(ChainTransferService::kPermissionSend));
    EXPECT_THROW(chain->_requirePermission(ChainTransferService::kPermissionAccept), ChainTransferPermissionError);
}

TEST_F(ChainTest, SiblingStockOrderingAndFreshness)
{
    seedChain();
    org("org-4", "mgr", "Delta");
    org("org-5", "mgr", "Aardvark");
    selectOrg1();
    // No snapshot rows at all yet.
    ChainStockSnapshotView view = awaitTask(chainStock->siblingStockForProduct("org-1", "p-1"));
    // Org-2, org-4 and org-5 are listed, and org-3 is left out for its other manager. Without
    // snapshots the names decide the order, so Aardvark leads.
    ASSERT_EQ(view.branches.size(), 3);
    EXPECT_TRUE(view.noSnapshotsYet);
    EXPECT_EQ(view.branches[0].name, "Aardvark");
    EXPECT_FALSE(view.branches[0].hasSnapshot);

    // The quantity is a QVariant so that a row can also store it as text, as "12" is below.
    const auto snap = [this](const char *orgId, const char *product, const QVariant &qty, const char *expiry,
                             const char *updated) {
        sql("INSERT INTO chain_stock_snapshot (id, chain_key, organization_id, product_id, available_qty, "
            "nearest_expiry, updated_at) VALUES (uuid(), 'mgr', ?, ?, ?, ?, ?)",
            {orgId, product, qty, expiry, updated});
    };
    // A row for another product is enough to end the "no snapshots yet" state, but it does not
    // give any branch a snapshot for p-1.
    snap("org-2", "p-other", 1, "", "2026-01-01T10:00:00");
    view = awaitTask(chainStock->siblingStockForProduct("org-1", "p-1"));
    EXPECT_FALSE(view.noSnapshotsYet);
    for (const ChainStockBranch &b : view.branches)
        EXPECT_FALSE(b.hasSnapshot);

    // Org-4 has both the larger quantity and the newer update, and it comes before org-2 although
    // Beta precedes Delta by name. Its text quantity reads as 12 and its empty expiry as no date.
    snap("org-2", "p-1", 5, "2026-06-01", "2026-02-01T08:00:00");
    snap("org-4", "p-1", "12", "", "2026-02-03T08:00:00");
    snap("org-1", "p-1", 99, "", "2020-01-01T00:00:00"); // the pharmacy itself is never listed
    view = awaitTask(chainStock->siblingStockForProduct("org-1", "p-1"));
    ASSERT_EQ(view.branches.size(), 3);
    EXPECT_EQ(view.branches[0].organizationId, "org-4");
    EXPECT_DOUBLE_EQ(view.branches[0].availableQty, 12);
    EXPECT_FALSE(view.branches[0].nearestExpiry.has_value());
    EXPECT_EQ(view.branches[1].organizationId, "org-2");
    EXPECT_EQ(view.branches[1].nearestExpiry->date(), QDate(2026, 6, 1));
    EXPECT_EQ(view.branches[2].organizationId, "org-5"); // no row: after the ones with rows
    ASSERT_TRUE(view.oldestUpdatedAt.has_value());
    // The oldest time is taken from the siblings' p-1 rows. Neither org-2's January row for the
    // other product nor org-1's own row from 2020 counts.
    EXPECT_EQ(*view.oldestUpdatedAt, QDateTime(QDate(2026, 2, 1), QTime(8, 0)));

    EXPECT_DOUBLE_EQ(ChainStockService::_asDouble(QVariant("7.5")), 7.5);
    // Text that is not a number becomes 0 instead of failing.
    EXPECT_DOUBLE_EQ(ChainStockService::_asDouble(QVariant("n/a")), 0);

    // Without siblings: the shared empty view.
    org("org-9", QVariant(), "Solo");
    // A pharmacy without a manager has no chain, so its empty view does not claim to be waiting
    // for snapshots.
    const ChainStockSnapshotView solo = awaitTask(chainStock->siblingStockForProduct("org-9", "p-1"));
    EXPECT_TRUE(solo.isEmpty());
    EXPECT_FALSE(solo.noSnapshotsYet);
    EXPECT_FALSE(solo.oldestUpdatedAt.has_value());
}

// With the database closed, the yes/no questions answer false and the calls that return lists or
// stock throw. Org-2 is known from the roles here, yet availability is still refused. Priming must
// not let the failure escape.
TEST_F(ChainTest, ClosedDatabaseAnswersFromCachesOrFails)
{
    awaitTask(PowerSyncManager::resetForTests());
    selectOrg1(Json::array({roleJson("org-2", "Beta", "mgr")}));
    EXPECT_FALSE(awaitTask(chain->isAvailableResolved()));
    EXPECT_FALSE(awaitTask(chainStock->_readHasSiblings("org-1")));
    EXPECT_THROW(awaitTask(chain->siblingBranchesResolved()), std::runtime_error);
    EXPECT_THROW(awaitTask(chainStock->siblingStockForProduct("org-1", "p-1")), std::runtime_error);
    chain->primeChainMembership();
}
