/*
 * Checks supplier data beneath the views: picker options, strict reading of rows, ordered and
 * searchable pages, limit updates, and the controller that combines them with a live count. The
 * option and model tests work on plain maps; the others insert rows by SQL and await tasks of the
 * repository, service or controller. The selected pharmacy is shared state that scopes these
 * calls: with none selected, lists are empty, counts are 0 and a limit update fails.
 */
#include "purchasing_fixture.h"

#include "controllers/suppliers/suppliers_controller.h"
#include "models/shared/party_option.h"
#include "models/suppliers/supplier_model.h"
#include "repositories/suppliers/supplier_queries.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/supplier_picker_service/supplier_picker_service.h"
#include "services/suppliers_service/suppliers_service.h"

namespace {

// Also passed as deletedAt, where it marks the row as removed.
const QString kStamp = QStringLiteral("2026-01-01T09:00:00.000");

class SuppliersTest : public PurchasingDbTest {
protected:
    SuppliersRepository repository;
    SuppliersService service;

    // Arguments left out are null variants and are stored as NULL.
    static void supplier(const QString &id, const QVariant &name, const QString &org = kOrg,
                         const QVariant &deletedAt = QVariant(), const QVariant &phone1 = QVariant(),
                         const QVariant &email = QVariant())
    {
        const QString userId = QStringLiteral("user-") + id;
        // With neither name nor email no user is written, though the supplier still holds the
        // user's id. This gives a supplier whose user cannot be found.
        if (!name.isNull() || !email.isNull())
            exec("INSERT INTO users (id, name, email) VALUES (?, ?, ?)", {userId, name, email});
        exec("INSERT INTO suppliers (id, user_id, organization_id, phone_num_1, created_at, updated_at, deleted_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {id, userId, org, phone1, kStamp, kStamp, deletedAt});
    }
    // Adds one account row, always under kOrg. A discount left out is stored as NULL, which the
    // balance must treat as nothing.
    static void ledger(const QString &supplierId, const QString &type, const QString &amount,
                       const QVariant &discount = QVariant(), const QVariant &deletedAt = QVariant())
    {
        exec("INSERT INTO supplier_transactions (id, organization_id, supplier_id, transaction_type, amount, discount, "
             "deleted_at) VALUES (uuid(), ?, ?, ?, ?, ?, ?)",
             {kOrg, supplierId, type, amount, discount, deletedAt});
    }
    // A missing name becomes "-", so such a supplier keeps its place in the compared order.
    static QStringList names(const QList<SupplierWithUser> &list)
    {
        QStringList out;
        for (const SupplierWithUser &s : list)
            out << s.user.name.value_or(QStringLiteral("-"));
        return out;
    }
    // A failed read is recorded and gives an empty list, so value() is not called on an error.
    QList<SupplierWithUser> page(int offset = 0)
    {
        Result<QList<SupplierWithUser>> r = awaitTask(repository.getPage(offset));
        EXPECT_TRUE(r.isRight());
        return r.isRight() ? r.value() : QList<SupplierWithUser>{};
    }
    QList<SupplierWithUser> found(const QString &term)
    {
        Result<QList<SupplierWithUser>> r = awaitTask(repository.search(0, term));
        EXPECT_TRUE(r.isRight());
        return r.isRight() ? r.value() : QList<SupplierWithUser>{};
    }
};

} // namespace

TEST(PartyOptionTest, DisplayTextRules)
{
    struct Case {
        QVariantMap row;
        QString label;
    };
    // 36 characters, of which the label keeps the first eight; the shorter "abc" is kept whole.
    const QString longId = QStringLiteral("0123456789abcdef0123456789abcdef0123");
    // The label falls from name to nickname, email, shortened id and finally a dash. Values are
    // trimmed first, so a name of blanks counts as missing.
    const QList<Case> cases{
        {{{"name", " Ali "}, {"nickname", "Abu Omar "}}, "Ali (Abu Omar)"},
        {{{"name", "   "}, {"nickname", "Abu Omar"}}, "Abu Omar"},
        {{{"email", " a@b.c "}}, "a@b.c"},
        {{{"id", longId}}, "#01234567"},
        {{{"id", "abc"}}, "#abc"},
        {{}, "—"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PartyOption::fromRow(c.row).label, c.label);
    // Numbers may arrive as text. Text that is not a number gives no value, which stays distinct
    // from a limit of 0.
    const PartyOption numbers = PartyOption::fromRow({{"balance", "12.5"}, {"max_balance_limit", "lots"}});
    EXPECT_EQ(numbers.balance, 12.5);
    EXPECT_EQ(numbers.maxBalanceLimit, std::nullopt);
    EXPECT_EQ(PartyOption::fromRow({{"balance", 7}}).balance, 7.0);
    EXPECT_EQ(PartyOption::fromRow({}).balance, std::nullopt);
}

TEST(PartyOptionTest, SearchIsFoldedOverNamesEmailAndPhones)
{
    const QList<PartyOption> options{
        PartyOption::fromRow({{"id", "1"}, {"name", QString::fromUtf8("مؤسسة أحمد")}, {"phone_num_1", "0599123456"}}),
        PartyOption::fromRow({{"id", "2"}, {"name", "omar trading"}, {"email", "Sales@Omar.test"}, {"phone_num_2", "0598777000"}}),
    };
    const auto ids = [](const QList<PartyOption> &list) {
        QStringList out;
        for (const PartyOption &o : list)
            out << o.id;
        return out;
    };
    // Matches although the stored name is spelled with other forms of two letters: folding treats
    // alef with and without hamza alike, and ta marbuta as ha.
    EXPECT_EQ(ids(PartyOption::filter(options, QString::fromUtf8("مؤسسه احمد"))), QStringList{"1"});
    // Found in the middle of 0599123456, so a phone need not match from its start.
    EXPECT_EQ(ids(PartyOption::filter(options, QStringLiteral("9123"))), QStringList{"1"});
    // Arabic-Indic digits are folded too: these are 777, found in the second phone 0598777000.
    EXPECT_EQ(ids(PartyOption::filter(options, QString::fromUtf8("٧٧٧"))), QStringList{"2"});
    EXPECT_EQ(ids(PartyOption::filter(options, QStringLiteral("OMAR"))), QStringList{"2"});
    EXPECT_EQ(ids(PartyOption::filter(options, QStringLiteral("sales@omar"))), QStringList{"2"});
    EXPECT_TRUE(PartyOption::filter(options, QStringLiteral("zzz")).isEmpty());
    // A blank term hands back the same list. isSharedWith() checks that the data is still shared
    // and was not copied item by item.
    EXPECT_TRUE(PartyOption::filter(options, QStringLiteral("   ")).isSharedWith(options));
}

TEST(SupplierModelTest, StrictRowRules)
{
    // This row is accepted despite its oddities: the numeric latitude becomes text, the unreadable
    // payment date becomes no date, and the null limit becomes 0.
    const QVariantMap good{{"id", "s1"}, {"created_at", kStamp}, {"updated_at", kStamp}, {"address", "User street"},
                           {"lat", 31.5}, {"last_payment_at", "nonsense"}, {"max_balance_limit", QVariant()}};
    const SupplierModel m = SupplierModel::fromMap(good);
    EXPECT_EQ(m.address, "User street");
    EXPECT_EQ(m.lat, "31.5");
    EXPECT_EQ(m.lastPaymentAt, std::nullopt);
    EXPECT_EQ(m.maxBalanceLimit, 0);
    QVariantMap own = good;
    // The supplier's own address wins over the one under "address" when both are present.
    own["supplier_address"] = "Own street";
    EXPECT_EQ(SupplierModel::fromMap(own).address, "Own street");
    // Each round spoils one field of the accepted row, so the exception can come only from that
    // field. Unlike last_payment_at, an unreadable created_at is refused.
    for (const auto &[key, bad] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"updated_at", QVariant()}, {"created_at", "yesterday"}, {"phone_num_1", 599}, {"deleted_at", 5},
             {"is_synced", "yes"}, {"max_balance_limit", "high"}}) {
        QVariantMap row = good;
        row[QString::fromLatin1(key)] = bad;
        EXPECT_THROW(SupplierModel::fromMap(row), std::invalid_argument) << key;
    }
}

TEST_F(SuppliersTest, PickerListsThePharmacysLiveSuppliersByName)
{
    supplier("s-b", "Beta");
    supplier("s-a", "Alpha");
    supplier("s-gone", "Gone", kOrg, kStamp);
    supplier("s-other", "Other", kOtherOrg);
    // The supplier stays live while its user is marked as deleted below. It is still listed, but
    // under the first eight characters of its id instead of the name.
    supplier("5b2c9e40-0000-4000-8000-000000000000", "Deleted user");
    exec("UPDATE users SET deleted_at = ? WHERE name = 'Deleted user'", {kStamp});
    QList<PartyOption> options = awaitTask(SupplierPickerService::load());
    QStringList labels;
    for (const PartyOption &o : options)
        labels << o.label;
    // Beta was inserted before Alpha, so the order comes from sorting. The removed supplier and
    // the other pharmacy's one are absent.
    EXPECT_EQ(labels, (QStringList{"#5b2c9e40", "Alpha", "Beta"}));
    selectPharmacy(std::nullopt);
    EXPECT_TRUE(awaitTask(SupplierPickerService::load()).isEmpty());
}

TEST_F(SuppliersTest, PagesOrderByBalanceThenNameAndSkipMalformedRows)
{
    supplier("s1", "Nour");
    // Nour's balance is 100 + 5 - 40 - 2 = 63: each discount counts in the direction of its own
    // row, and the deleted 1000 is ignored.
    ledger("s1", "credit", "100", "5");
    ledger("s1", "debit", "40", "2");
    ledger("s1", "credit", "1000", QVariant(), kStamp); // deleted
    supplier("s2", "Basma");
    // Exactly Nour's balance, so these two are ordered by name alone.
    ledger("s2", "credit", "63");
    supplier("s3", "Adel"); // balance 0
    supplier("s4", QVariant()); // no user row: no name, first among equal balances
    supplier("s5", "Other pharmacy", kOtherOrg);
    supplier("s6", "Removed", kOrg, kStamp);
    supplier("s7", "Broken");
    // A row without updated_at cannot become a model. The page leaves out this one row and still
    // succeeds.
    exec("UPDATE suppliers SET updated_at = NULL WHERE id = 's7'");
    const QList<SupplierWithUser> list = page();
    EXPECT_EQ(names(list), (QStringList{"Basma", "Nour", "-", "Adel"}));
    EXPECT_NEAR(list[1].calculatedBalance, 63, 0.005);
    // The count is one more than the page shows, because it includes the malformed s7: s1, s2, s3,
    // s4 and s7.
    EXPECT_EQ(awaitTask(repository.count()), 5);
    selectPharmacy(std::nullopt);
    EXPECT_TRUE(page().isEmpty());
    EXPECT_EQ(awaitTask(repository.count()), 0);
}

TEST_F(SuppliersTest, SearchFoldsTermsAndLetsWildcardsThrough)
{
    // Each supplier lacks what the other has, a phone or an email, so a NULL in one searched
    // column must not hide a match in another.
    supplier("s1", QString::fromUtf8("صيدلية الأمل"), kOrg, QVariant(), "0599000111");
    supplier("s2", "Omar", kOrg, QVariant(), QVariant(), "omar@supply.test");
    EXPECT_EQ(names(found(QString::fromUtf8("الامل"))), QStringList{QString::fromUtf8("صيدلية الأمل")});
    EXPECT_EQ(names(found("000111")), QStringList{QString::fromUtf8("صيدلية الأمل")});
    EXPECT_EQ(names(found("SUPPLY.TEST")), QStringList{"Omar"});
    // The percent sign reaches the pattern unescaped and matches both suppliers.
    EXPECT_EQ(found("%").size(), 2);
    EXPECT_TRUE(found(QString::fromUtf8("ـــ")).isEmpty()); // only tatweel folds to nothing
}

TEST_F(SuppliersTest, LimitUpdateStaysInThePharmacyAndTheBaseQueryWraps)
{
    supplier("s1", "Nour");
    supplier("s2", "Elsewhere", kOtherOrg);
    ASSERT_TRUE(awaitTask(service.updateSupplier("s1", 2500)).isRight());
    // Updating another pharmacy's supplier reports success but changes no row; only the stored
    // limit, read below, shows that it was left alone.
    ASSERT_TRUE(awaitTask(service.updateSupplier("s2", 2500)).isRight());
    EXPECT_EQ(value("SELECT max_balance_limit FROM suppliers WHERE id = 's1'").toDouble(), 2500);
    EXPECT_EQ(value("SELECT max_balance_limit FROM suppliers WHERE id = 's2'").toDouble(), 0);
    selectPharmacy(std::nullopt);
    EXPECT_TRUE(awaitTask(service.updateSupplier("s1", 1)).isLeft());
    ledger("s1", "credit", "50");
    // The base query must stay usable as a subquery that exposes organization_id and
    // calculated_balance. The one value bound here belongs to the outer condition.
    const QVariant owed = value(QStringLiteral("SELECT SUM(calculated_balance) FROM (") +
                                    SupplierQueries::suppliersWithBalanceBase +
                                    QStringLiteral(") WHERE organization_id = ? AND calculated_balance > 0"),
                                {kOrg});
    EXPECT_EQ(owed.toDouble(), 50);
}

TEST_F(SuppliersTest, ControllerPagesSearchesAndFollowsTheLiveCount)
{
    // 31 suppliers are one more than a page. Names are padded to two digits, which the search
    // below depends on.
    for (int i = 0; i < 31; ++i)
        supplier(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Supplier %1").arg(i, 2, 10, QLatin1Char('0')));
    SuppliersController controller(repository, service);
    controller.startWatchingSuppliers();
    int counted = 0;
    auto *count = controller.findChild<SupplierCountWatch *>();
    ASSERT_NE(count, nullptr);
    // Counts deliveries of the watch, so the test can tell that the first one has arrived.
    QObject::connect(count, &SupplierCountWatch::value, &controller, [&counted] { ++counted; });
    ASSERT_TRUE(eventually([&] { return !controller.isLoading && controller.suppliers.size() == 30; }));
    // The live count's first delivery reloads page 1 once more (on a busy machine it may come after the
    // first page); a further page waits for it.
    ASSERT_TRUE(eventually([&] { return counted > 0 && !controller.reloadingFirstPage(); }));
    // Awaited in full, so the paging below starts from a settled first page.
    awaitTask(controller.refreshSuppliers());
    EXPECT_TRUE(controller.hasMore);
    auto a = controller.loadMoreSuppliers();
    auto b = controller.loadMoreSuppliers(); // ignored while the first runs
    awaitTask(std::move(a));
    awaitTask(std::move(b));
    // 30 + 1: a second load that was not ignored could have added the last supplier twice.
    EXPECT_EQ(controller.suppliers.size(), 31);
    EXPECT_FALSE(controller.hasMore);

    // Blanks around the term and its case do not matter. It matches Supplier 00 to Supplier 09,
    // hence ten.
    awaitTask(controller.searchSuppliers("  supplier 0 "));
    EXPECT_EQ(controller.suppliers.size(), 10);
    awaitTask(controller.searchSuppliers(""));
    // Clearing the search returns to the first page, not to the 31 loaded before.
    EXPECT_EQ(controller.suppliers.size(), 30);

    // A changed limit reloads the first page through the live count.
    int refreshes = 0;
    QObject::connect(&controller, &SuppliersController::refresh, &controller, [&] { ++refreshes; });
    ASSERT_TRUE(awaitTask(controller.updateSupplier("s05", 900)));
    // The update finishes before the list has been read again, so the new limit is awaited in the
    // controller's own list. While a reload is under way s05 may not be there, and the poll simply
    // goes on.
    ASSERT_TRUE(eventually([&] {
        for (const SupplierWithUser &s : controller.suppliers)
            if (s.supplier.id == QStringLiteral("s05"))
                return s.supplier.maxBalanceLimit == 900;
        return false;
    }));
    EXPECT_GT(refreshes, 2);
    controller.onClose();
}

TEST_F(SuppliersTest, AnOlderFirstPageNeverReplacesANewerOne)
{
    supplier("s1", "Alpha");
    supplier("s2", "Beta");
    SuppliersController controller(repository, service);
    // Both searches are started before either is awaited, so they overlap. Whichever finishes
    // last, the list must hold the result of the one started last.
    auto older = controller.searchSuppliers("alpha");
    auto newer = controller.searchSuppliers("beta");
    awaitTask(std::move(newer));
    awaitTask(std::move(older));
    EXPECT_EQ(names(controller.suppliers), QStringList{"Beta"});
}

TEST_F(SuppliersTest, WatchCountDeliversZeroWithoutPharmacy)
{
    selectPharmacy(std::nullopt);
    QList<int> got;
    // The test owns the returned watch and deletes it at the end. The first value must come after
    // the connection is made, or it would be missed.
    SupplierCountWatch *watch = repository.watchCount();
    QObject::connect(watch, &SupplierCountWatch::value, watch, [&](int v) { got << v; });
    EXPECT_TRUE(eventually([&] { return !got.isEmpty(); }));
    // Without a pharmacy the watch still reports, with a single 0, so a listener is not left
    // waiting.
    EXPECT_EQ(got, QList<int>{0});
    delete watch;
}
