/*
 * Runs EmployeesRepository against rows written by the fixture and compares the employee ids it
 * gives back: paging, search, the count read once and the count that keeps emitting. The two class
 * helpers await a call, expect success and reduce the result to ids, so a test states an expected
 * order as a plain list. The last test closes the database, which ends its use of the repository.
 */
#include "employees_fixture.h"

#include "repositories/_shared/live_count.h"
#include "repositories/employees/employees_repository.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list; a missing id becomes an empty text, so the size still matches the
// rows.
QStringList ids(const QList<EmployeeWithUser> &list)
{
    QStringList out;
    for (const EmployeeWithUser &e : list)
        out << e.employee.id.value_or(QString());
    return out;
}

} // namespace

class EmployeesRepositoryTest : public EmployeesTest {
protected:
    EmployeesRepository repo;
    // The offset counts rows, not pages: page(30) starts at the 31st. A failed call is recorded
    // and gives an empty list, so the value of a failure is not read.
    QStringList page(int offset = 0)
    {
        const auto r = awaitTask(repo.getPage(offset));
        EXPECT_TRUE(r.isRight());
        return r.isRight() ? ids(r.value()) : QStringList();
    }
    QStringList found(const QString &term)
    {
        const auto r = awaitTask(repo.search(0, term));
        EXPECT_TRUE(r.isRight());
        return r.isRight() ? ids(r.value()) : QStringList();
    }
};

TEST_F(EmployeesRepositoryTest, PagesInNameOrderWithTheRemovedAccountFirst)
{
    // Two padded digits make text order equal number order; without them "P10" would sort before
    // "P2".
    for (int i = 0; i < 31; ++i)
        staff(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
    person("u-gone", "Zed", QString(), QVariant(), true); // the account was removed
    employee("e-gone", "u-gone");
    // A second row of the same person in another pharmacy; if it were counted, the total below
    // would be 33.
    employee("e-other", "u-00", kOtherOrg);
    exec("UPDATE employees SET permissions = '[\"pos\"]'");

    const QStringList first = page();
    // 31 staff and e-gone make 32 rows. The first page holds e-gone and e-00 to e-28, which leaves
    // e-29 and e-30 for offset 30.
    ASSERT_EQ(first.size(), 30);
    EXPECT_EQ(first.first(), "e-gone");
    EXPECT_EQ(first.at(1), "e-00");
    EXPECT_EQ(page(30), (QStringList{"e-29", "e-30"}));
    const EmployeeWithUser gone = awaitTask(repo.getPage(0)).value().first();
    EXPECT_FALSE(gone.user.name.has_value());
    EXPECT_EQ(gone.user.id, "u-gone");
    EXPECT_FALSE(gone.employee.permissions.has_value()); // list rows carry no permissions
    EXPECT_EQ(awaitTask(repo.count()), 32);

    // A row that cannot be read is skipped.
    exec("UPDATE employees SET salary_amount = 'lots' WHERE id = 'e-00'");
    // The unreadable row still takes its place among the 30, and e-29 does not move up. A page
    // shorter than 30 is therefore no proof that the list has ended.
    EXPECT_EQ(page().size(), 29);
}

TEST_F(EmployeesRepositoryTest, SearchFoldsNameMailAndFirstPhone)
{
    person("u-latin", "sara haddad", "sara@pharma.test", 123456789);
    employee("e-latin", "u-latin", kOrg, "0599123456", "0569777777");
    person("u-arabic", QString::fromUtf8("أحمد الخطيب"));
    employee("e-arabic", "u-arabic", kOrg, "0598000000");
    person("u-other", "Sara Elsewhere");
    employee("e-other", "u-other", kOtherOrg);

    struct Case {
        QString term;
        QStringList expected;
    };
    // Both sides are folded: "احمد" without the hamza finds the stored "أحمد". A term with nothing
    // left after folding finds nobody rather than everybody.
    const Case cases[] = {
        {"SARA", {"e-latin"}},
        {"PHARMA.TEST", {"e-latin"}},
        {QString::fromUtf8("احمد"), {"e-arabic"}},                 // alef forms
        {QString::fromUtf8("أَحْمَد"), {"e-arabic"}},              // harakat
        {QString::fromUtf8("٠٥٩٩١٢"), {"e-latin"}},                // Arabic-Indic digits of the first phone
        {"0569777", {}},                                           // the second phone is not searched
        {"123456789", {}},                                         // nor the ID number
        {QString::fromUtf8("ًٌٍ"), {}},                            // harakat only
        {"   ", {}},
        {"%", {"e-latin", "e-arabic"}},                            // LIKE's own meaning kept
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(c.term), c.expected) << c.term.toStdString();
}

TEST_F(EmployeesRepositoryTest, WithoutASelectedPharmacyEverythingIsEmpty)
{
    staff("a", "A");
    selectPharmacy(std::nullopt);
    EXPECT_TRUE(page().isEmpty());
    EXPECT_TRUE(found("A").isEmpty());
    EXPECT_EQ(awaitTask(repo.count()), 0);
    QList<int> values;
    // Without a parent the live count belongs to the test, which deletes it at the end.
    LiveCount *live = repo.watchCount(nullptr);
    QObject::connect(live, &LiveCount::count, live, [&values](int v) { values << v; });
    ASSERT_EVENTUALLY(values.size() == 1);
    // The first value has arrived; the extra wait gives an unwanted second one time to show.
    QTest::qWait(50);
    EXPECT_EQ(values, QList<int>{0});
    delete live;
}

TEST_F(EmployeesRepositoryTest, TheLiveCountFollowsTheEmployeesTableOnly)
{
    staff("a", "A");
    staff("b", "B");
    QList<int> values;
    LiveCount *live = repo.watchCount(nullptr);
    QObject::connect(live, &LiveCount::count, live, [&values](int v) { values << v; });
    ASSERT_EVENTUALLY(values == QList<int>{2});
    exec("UPDATE employees SET deleted_at = '2025-07-01T00:00:00.000Z' WHERE id = 'e-a'");
    ASSERT_EVENTUALLY(values == (QList<int>{2, 1}));
    exec("UPDATE employees SET salary_amount = 5000 WHERE id = 'e-b'");
    // The salary leaves the count at 1, yet 1 comes again: a value follows a write to the table,
    // not a change of the number.
    ASSERT_EVENTUALLY(values == (QList<int>{2, 1, 1}));
    exec("UPDATE users SET name = 'Bee' WHERE id = 'u-b'");
    QTest::qWait(100);
    EXPECT_EQ(values, (QList<int>{2, 1, 1}));
    delete live;
    // Not open: the call itself fails.
    awaitTask(PowerSyncManager::db().close());
    EXPECT_ANY_THROW(delete repo.watchCount(nullptr));
    EXPECT_ANY_THROW(awaitTask(repo.count()));
    // The page turns the closed database into a left result, where both counts above throw.
    EXPECT_TRUE(awaitTask(repo.getPage(0)).isLeft());
}
