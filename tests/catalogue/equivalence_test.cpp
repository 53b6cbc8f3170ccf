/*
 * Checks how substitutes for a product are found and sorted into exact matches and alternatives.
 * The fixture's helpers write products, ingredient links and stock into the test database, the
 * service looks up the equivalents of one id, and the lists are compared as ids in order, with a
 * star for the expiry badge. The lookup also depends on two pieces of shared state, the session's
 * organisation and the test clock, which the fixture sets before each of its tests. The plain
 * tests call the service's static functions directly, without a database.
 */
#include "catalogue_fixture.h"

#include "core/session/session_context.h"
#include "services/products/equivalence_service.h"
#include "services/products/query_builders/equivalence_queries.h"

using namespace catalogue_test;

namespace {

class EquivalenceTest : public CatalogueDbTest {
protected:
    // The organisation is the one the stock helper writes under. With the clock at midnight on 1
    // March 2026, an expiry date is a whole number of days away: 21 March is exactly 20.
    void SetUp() override
    {
        CatalogueDbTest::SetUp();
        SessionState s;
        s.organizationId = "org-1";
        SessionContext::publish(s);
        useTestClock(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    }
    void TearDown() override
    {
        SessionContext::clear();
        CatalogueDbTest::TearDown();
    }
    // Drugs share the form "tablets" unless a test passes another, so form separates them only
    // where that is meant. A null variant stores no form at all.
    void drug(const QString &id, const QString &name, const QVariant &form = "tablets")
    {
        sql("INSERT INTO products (id, name, dosage_form_id, created_at, updated_at) VALUES (?, ?, ?, '2026-01-01', '2026-01-01')",
            {id, name, form});
    }
    // The strength is stored as the text given, so spellings such as "500.0" reach the service
    // unchanged. The random id lets one product link the same ingredient twice.
    void link(const QString &product, const QString &ingredient, const QVariant &strength, const QVariant &unit = "mg")
    {
        sql("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, strength, unit_id) "
            "VALUES (uuid(), ?, ?, ?, ?)",
            {product, ingredient, strength, unit});
    }
    // A carried product with one batch of the given stock and expiry.
    void stocked(const QString &product, double qty, const QDate &expiry, double price = 10)
    {
        // The ids are built from the product's, so "exact-a" gets "op-exact-a" and "b-exact-a",
        // which the tests use in their own statements. A second call for one product would repeat
        // them.
        const QString op = "op-" + product;
        orgProduct(op, product, QVariant(), QVariant(), price);
        sql("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) VALUES (?, ?, 'org-1', ?)",
            {"b-" + product, op, expiry.toString(Qt::ISODate)});
        sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, batch_id, type, quantity) "
            "VALUES (uuid(), 'org-1', ?, ?, 'in', ?)",
            {op, "b-" + product, QString::number(qty)});
    }
    EquivalenceResult equivalents(const QString &id)
    {
        EquivalenceService service;
        return awaitTask(service.getEquivalents(id));
    }
    // Keeps the order of the list, so a comparison checks the sorting as well as the members.
    static QStringList names(const QList<EquivalentProduct> &list)
    {
        QStringList out;
        for (const EquivalentProduct &p : list)
            out << p.productId + (p.badges.contains(EquivalenceBadge::nearestExpiry) ? "*" : "");
        return out;
    }
};

} // namespace

// Text that reads as a plain decimal number is trimmed and written with two decimals, so "500",
// "500.0" and " 500 " all meet at "500.00", and "1e3" becomes "1000.00". Anything else stays as
// text, "inf", "nan" and "0x10" included, so "500mg" and "500 mg" remain different strengths.
// Blank and absent both give an empty string.
TEST(EquivalenceKeysTest, StrengthFormsAndKeys)
{
    struct Case {
        std::optional<QString> in;
        QString out;
    };
    const Case cases[] = {{QString("500"), "500.00"}, {QString("500.0"), "500.00"}, {QString(" 500 "), "500.00"},
                          {QString("0.5"), "0.50"},   {QString(".5"), "0.50"},      {QString("500mg"), "500mg"},
                          {QString("500 mg"), "500 mg"}, {QString("inf"), "inf"},   {QString("nan"), "nan"},
                          {QString("0x10"), "0x10"},  {QString("1e3"), "1000.00"},  {QString("  "), ""},
                          {std::nullopt, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(EquivalenceService::normStrength(c.in), c.out) << c.in.value_or("<none>").toStdString();
    // Both keys sort their parts, so the order in which ingredients were linked cannot keep two
    // equal products apart.
    EXPECT_EQ(EquivalenceService::baseKey({"b", "a"}), "a|b");
    EXPECT_EQ(EquivalenceService::fullKey({"b:1.00:mg", "a:2.00:"}, ""), "a:2.00:|b:1.00:mg#");
    EXPECT_EQ(toString(EquivalenceBadge::nearestExpiry), "EquivalenceBadge.nearestExpiry");
    // The query takes one placeholder for each candidate.
    EXPECT_TRUE(EquivalenceQueries::buildCandidateData(3).contains("IN (?, ?, ?)"));
}

TEST_F(EquivalenceTest, ExactAlternativesExclusionsAndBadges)
{
    drug("base", "Base 500");
    link("base", "para", "500");
    link("base", "caff", "65");
    drug("exact-a", "Exact A");
    link("exact-a", "para", "500.0");
    link("exact-a", "caff", " 65 ");
    drug("exact-b", "Exact B");
    link("exact-b", "para", "500");
    link("exact-b", "caff", "65");
    // This product and the next two have the base's ingredients but differ in one point each:
    // unit, form or strength. That makes them alternatives.
    drug("other-unit", "Other unit");
    link("other-unit", "para", "500", "ml");
    link("other-unit", "caff", "65");
    drug("other-form", "Other form", "syrup");
    link("other-form", "para", "500");
    link("other-form", "caff", "65");
    drug("other-strength", "Other strength");
    // "500mg" is not a number, so it does not normalise to the base's "500.00".
    link("other-strength", "para", "500mg");
    link("other-strength", "caff", "65");
    // From here on the set of ingredients itself differs, by one more or one fewer, and such
    // products appear in neither list.
    drug("extra", "Extra ingredient");
    link("extra", "para", "500");
    link("extra", "caff", "65");
    link("extra", "vitc", "100");
    drug("fewer", "Fewer");
    link("fewer", "para", "500");
    drug("deleted-link", "Deleted link");
    link("deleted-link", "para", "500");
    link("deleted-link", "caff", "65");
    // With its second link marked deleted, this product counts as having one ingredient and is
    // left out like "fewer".
    sql("UPDATE product_active_ingredients SET deleted_at = '2026-01-02' WHERE product_id = 'deleted-link' AND active_ingredient_id = 'caff'");

    stocked("exact-a", 5, QDate(2026, 3, 21)); // 20 days
    stocked("exact-b", 9, QDate(2026, 4, 10)); // 40 days
    stocked("other-form", 2, QDate(2026, 4, 1)); // 31 days: no badge; 30 would give one
    const EquivalenceResult r = equivalents("base");
    EXPECT_EQ(names(r.exact), QStringList({"exact-b", "exact-a*"})); // more stock first; the badge on the nearer expiry
    // The form with 2 in stock leads; the other two have none and follow by name.
    EXPECT_EQ(names(r.alternatives), QStringList({"other-form", "other-strength", "other-unit"}));
    const EquivalentProduct &b = r.exact[0];
    EXPECT_EQ(b.sellPrice, 10);
    EXPECT_EQ(b.onHand, 9);
    EXPECT_EQ(b.earliestExpiry, QDateTime(QDate(2026, 4, 10), QTime(0, 0)));
    // This product was never carried by the pharmacy: its stock is zero, but price and expiry are
    // unset rather than zero.
    const EquivalentProduct &never = r.alternatives[1];
    EXPECT_EQ(never.onHand, 0);
    EXPECT_FALSE(never.sellPrice);
    EXPECT_FALSE(never.earliestExpiry);

    // A sold-out batch sets no expiry; expired stock still qualifies for the badge.
    sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, batch_id, type, quantity) "
        "VALUES ('sold', 'org-1', 'op-exact-a', 'b-exact-a', 'out', '5')");
    // The date is now a month before the test clock. "exact-a" has 5 in and 5 out, so it loses its
    // expiry and its badge, while "exact-b", 40 days away, does not take the badge over.
    sql("UPDATE product_batches SET expire_date = '2026-02-01' WHERE id = 'b-other-form'");
    const EquivalenceResult after = equivalents("base");
    EXPECT_EQ(names(after.exact), QStringList({"exact-b", "exact-a"}));
    EXPECT_FALSE(after.exact[1].earliestExpiry);
    EXPECT_EQ(names(after.alternatives), QStringList({"other-form*", "other-strength", "other-unit"}));

    // No ingredients, a missing product, no pharmacy selected: nothing.
    drug("none", "No ingredients");
    // The link row exists, but its blank ingredient id does not count as an ingredient.
    link("none", "", "5");
    EXPECT_TRUE(equivalents("none").isEmpty());
    EXPECT_TRUE(equivalents("missing").isEmpty());
    // Done last, because the lookups before it need the organisation.
    SessionContext::clear();
    EXPECT_TRUE(equivalents("base").isEmpty());
}

// "both" links the two strengths in the other order and writes 5 as "5.0", yet is exact. "one" has
// the same single ingredient but lacks the 10, so it is an alternative. Two missing forms count as
// the same form.
TEST_F(EquivalenceTest, TwoStrengthsOfOneIngredientAndNoDosageForm)
{
    drug("base", "Base", QVariant());
    link("base", "x", "5");
    link("base", "x", "10");
    drug("both", "Both", QVariant());
    link("both", "x", "10");
    link("both", "x", "5.0");
    drug("one", "One", QVariant());
    link("one", "x", "5");
    const EquivalenceResult r = equivalents("base");
    EXPECT_EQ(names(r.exact), QStringList{"both"});
    EXPECT_EQ(names(r.alternatives), QStringList{"one"});
}

TEST_F(EquivalenceTest, OverTheParameterLimitTheSameResultInTheSameOrder)
{
    drug("base", "Base");
    link("base", "x", "5");
    // 1,200 candidates, one in four in stock, names out of id order.
    const QString n = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1199) ";
    // 7919 and 1200 share no factor, so each name number from 0 to 1199 occurs once: i = 1 gives
    // 7919 % 1200 = 719. Every third product is a syrup, 400 in all.
    sql(n + "INSERT INTO products (id, name, dosage_form_id, created_at, updated_at) SELECT printf('c%04d', i), "
            "printf('Name %04d', (i * 7919) % 1200), CASE WHEN i % 3 = 0 THEN 'syrup' ELSE 'tablets' END, '2026-01-01', "
            "'2026-01-01' FROM n");
    sql(n + "INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, strength, unit_id) "
            "SELECT printf('l%04d', i), printf('c%04d', i), 'x', '5', 'mg' FROM n");
    sql(n + "INSERT INTO organization_products (id, organization_id, product_id, sell_price, created_at, updated_at) "
            "SELECT printf('op%04d', i), 'org-1', printf('c%04d', i), 10, '2026-01-01', '2026-01-01' FROM n WHERE i % 4 = 0");
    sql(n + "INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) "
            "SELECT printf('b%04d', i), printf('op%04d', i), 'org-1', date('2026-06-01', printf('+%d days', i)) FROM n WHERE i % 4 = 0");
    // Quantities run only from 1 to 5 (i = 8 gives 1 + 3 = 4), so many products tie on stock and
    // the name has to decide.
    sql(n + "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, batch_id, type, quantity) "
            "SELECT printf('t%04d', i), 'org-1', printf('op%04d', i), printf('b%04d', i), 'in', CAST(1 + i % 5 AS TEXT) FROM n "
            "WHERE i % 4 = 0");
    const EquivalenceResult r = equivalents("base");
    ASSERT_EQ(r.exact.size() + r.alternatives.size(), 1200);
    // Stock descending, then name ascending, across the chunks.
    for (const QList<EquivalentProduct> *list : {&r.exact, &r.alternatives})
        for (qsizetype k = 1; k < list->size(); ++k) {
            const EquivalentProduct &a = (*list)[k - 1];
            const EquivalentProduct &b = (*list)[k];
            // The comparison can be strict because names are unique; a product listed twice in a
            // row would fail it too.
            ASSERT_TRUE(a.onHand > b.onHand || (a.onHand == b.onHand && a.productName < b.productName)) << k;
        }
    // 1,200 less the 400 syrups, as the base is a tablet.
    EXPECT_EQ(r.exact.size(), 800);
}

TEST(EquivalenceBadgeTest, ThirtyWholeDaysOrLessOnTheFirstOfTheEarliest)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    // The test clock is global and this test has no fixture to restore it, hence the reset on the
    // last line. The checks between are non-fatal, so that line is reached.
    Clock::setNowForTesting([now] { return now; });
    auto product = [](const char *id, double onHand, std::optional<QDateTime> expiry) {
        EquivalentProduct p;
        p.productId = id;
        p.onHand = onHand;
        p.earliestExpiry = expiry;
        return p;
    };
    // "none" expires soonest but has no stock, and "later" is 31 days away. "first" and "tie"
    // share the earliest date at 30 days, so the one standing first in the list gets the badge.
    QList<EquivalentProduct> list{product("later", 5, now.addDays(31)), product("none", 0, now.addDays(1)),
                                  product("first", 3, now.addDays(30)), product("tie", 2, now.addDays(30))};
    EquivalenceService::assignBadges(list);
    EXPECT_TRUE(list[2].badges.contains(EquivalenceBadge::nearestExpiry));
    EXPECT_TRUE(list[0].badges.isEmpty() && list[1].badges.isEmpty() && list[3].badges.isEmpty());
    // 30 days and 23 hours are 30 whole days; 31 days are not.
    QList<EquivalentProduct> almost{product("a", 1, now.addSecs(30 * 86400 + 23 * 3600))};
    EquivalenceService::assignBadges(almost);
    EXPECT_FALSE(almost[0].badges.isEmpty());
    QList<EquivalentProduct> far{product("b", 1, now.addDays(31))};
    EquivalenceService::assignBadges(far);
    EXPECT_TRUE(far[0].badges.isEmpty());
    Clock::setNowForTesting(nullptr);
}
