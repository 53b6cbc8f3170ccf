/*
 * Checks how the catalogue models read database rows and what they derive from them: stock status,
 * expiry, pricing need and margin. Rows are built as maps and passed through fromMap, where some
 * bad values raise std::invalid_argument and others just read as absent; the tests pin down which
 * is which. The derived values are tested on objects filled by hand. Rules that depend on the time
 * run under a clock fixed at 10 March 2026, 10:00 local time.
 */
#include "core/utils/clock.h"
#include "core/utils/local_day_offsets.h"
#include "models/active_ingredients/active_ingredient.h"
#include "models/organization_products/organization_product_model.h"
#include "models/products/product_model.h"

#include <gtest/gtest.h>

#include "../reports/clock_change_times.h"

namespace {

// A row that reads without error, so a test that changes one column knows that this column decides
// the outcome.
QVariantMap baseRow()
{
    return {{"op_id", "op-1"}, {"organization_id", "org-1"}, {"product_id", "p-1"},
            {"created_at", "2026-01-01T09:00:00"}, {"updated_at", "2026-01-02T09:00:00"}};
}

// Only std::invalid_argument counts as unreadable; any other exception leaves this helper and
// fails the test.
bool readable(const QVariantMap &row)
{
    try {
        (void)OrganizationProductModel::fromMap(row);
        return true;
    } catch (const std::invalid_argument &) {
        return false;
    }
}

OrganizationProduct stocked(std::optional<double> qty, std::optional<QDateTime> expiry = std::nullopt,
                            std::optional<qint64> reorder = std::nullopt)
{
    OrganizationProduct p;
    p.quantity = qty;
    p.expireDate = expiry;
    p.reorderLimit = reorder;
    return p;
}

// The clock function captures nothing, so it repeats the time that now() returns. The two must
// stay equal, or the offsets the tests add to now() would miss the boundaries.
class FixedClock : public ::testing::Test {
protected:
    void SetUp() override { Clock::setNowForTesting([] { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); }); }
    void TearDown() override { Clock::setNowForTesting(nullptr); }
    static QDateTime now() { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); }
};

} // namespace

TEST(OrganizationProductModelTest, FallbackColumnsAndAbsentValues)
{
    QVariantMap row = baseRow();
    row.remove("op_id");
    // The column is there but null, and the id must then come from the fallback column. The null
    // product_quantity below gives way to quantity in the same way.
    row["op_id"] = QVariant();
    row["id"] = "p-row";
    row["product_quantity"] = QVariant();
    row["quantity"] = 7;
    row["name"] = "Panadol";
    row["expire_date"] = " 2026-03-07 ";
    row["reference_price_sources"] = "3";
    // One entry is text and the other a bare number; both must come out as text.
    row["alternative_barcodes"] = R"(["111", 222])";
    const OrganizationProductModel m = OrganizationProductModel::fromMap(row);
    EXPECT_EQ(m.id, "p-row");
    EXPECT_EQ(m.quantity, 7.0);
    EXPECT_EQ(m.name, "Panadol");
    EXPECT_EQ(m.expireDate, QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    EXPECT_EQ(m.referencePriceSources, 3);
    EXPECT_EQ(m.alternativeBarcodes, QStringList({"111", "222"}));
    EXPECT_EQ(m.updatedAt, QDateTime(QDate(2026, 1, 2), QTime(9, 0)));

    // Almost nothing is given, and the row is still readable. The unusable count, deletion date
    // and expiry read as absent, and the missing creation time becomes the current time.
    QVariantMap bare{{"product_id", "p"}};
    bare["reference_price_sources"] = "many";
    bare["deleted_at"] = "not a date";
    bare["expire_date"] = "   ";
    const OrganizationProductModel b = OrganizationProductModel::fromMap(bare);
    EXPECT_TRUE(b.id.isEmpty());
    EXPECT_TRUE(b.organizationId.isEmpty());
    EXPECT_FALSE(b.quantity);
    EXPECT_FALSE(b.referencePriceSources);
    EXPECT_FALSE(b.deletedAt);
    EXPECT_FALSE(b.expireDate);
    EXPECT_TRUE(b.createdAt.isValid()); // the current time
    // An unknown quantity counts as out of stock, and such a record is neither expired nor
    // expiring soon.
    EXPECT_EQ(b.stockStatus(), "out_of_stock");
    EXPECT_FALSE(b.isExpiringSoon());
    EXPECT_FALSE(b.isExpired());
}

TEST(OrganizationProductModelTest, StrictKindsMakeTheRowUnreadable)
{
    struct Case {
        const char *column;
        QVariant value;
        bool readable;
    };
    // Numbers must arrive as numbers: the text "12" is refused as a price, while the integer 12 is
    // accepted. Whole-number columns refuse even 5.0, because it is a double. A creation time that
    // cannot be parsed is refused, unlike the deletion date in the test above, and a wrong kind of
    // alternative barcodes does not spoil the row.
    const Case cases[] = {
        {"cost_price", "12", false},          {"cost_price", 12, true},          {"sell_price", 9.5, true},
        {"reorder_limit", 5.0, false},        {"reorder_limit", "5", false},     {"reorder_limit", qint64(5), true},
        {"product_strips_count", 2.5, false}, {"product_is_active", 1, true},    {"bar_code", 629123, false},
        {"product_name", 3, false},           {"created_at", "yesterday", false}, {"updated_at", 20260101, false},
        {"alternative_barcodes", 5, true},    {"product_quantity", "7", false},
    };
    for (const Case &c : cases) {
        QVariantMap row = baseRow();
        row[c.column] = c.value;
        EXPECT_EQ(readable(row), c.readable) << c.column << " = " << c.value.toString().toStdString();
    }
}

TEST_F(FixedClock, GettersFollowTheClock)
{
    const QDateTime n = now();
    // Expiry day boundaries.
    EXPECT_TRUE(stocked(1, n.addSecs(-3600)).isExpired());
    // An expiry one hour ago is both expired and still expiring soon, and the status reports the
    // first. Midnight of the day before, 34 hours back, is outside the window.
    EXPECT_TRUE(stocked(1, n.addSecs(-3600)).isExpiringSoon());
    EXPECT_EQ(stocked(1, n.addSecs(-3600)).stockStatus(), "expired");
    EXPECT_FALSE(stocked(1, QDateTime(n.date().addDays(-1), QTime(0, 0))).isExpiringSoon());
    // 30 days and 23 hours ahead is 10 April, 09:00, and still counts; a full 31 days, one hour
    // later, does not. The limit therefore goes by whole days from the present moment, not by
    // calendar date.
    EXPECT_TRUE(stocked(1, n.addDays(30).addSecs(23 * 3600)).isExpiringSoon());
    EXPECT_FALSE(stocked(1, n.addDays(31)).isExpiringSoon());
    // Having no stock outranks being expired.
    EXPECT_EQ(stocked(0, n.addDays(-5)).stockStatus(), "out_of_stock");
    // Status order.
    EXPECT_EQ(stocked(3, std::nullopt, 3).stockStatus(), "in_stock");
    // Low stock needs less than the limit: 2.5 of 3 is low, while exactly 3 is in stock. It also
    // outranks an expiry five days away, which shows as soon as the stock is sufficient.
    EXPECT_EQ(stocked(2.5, n.addDays(5), 3).stockStatus(), "low_stock");
    EXPECT_EQ(stocked(5, n.addDays(5), 3).stockStatus(), "expiring_soon");
    EXPECT_EQ(stocked(5, n.addDays(60), 3).stockStatus(), "in_stock");
}

// The expiry rule at a moment read once for many records (the statistics and the filter of a whole
// list) agrees with the rule read against the clock, for local expiries every few minutes across the
// spring clock change within the thirty days and around both ends of the window, and for expiries
// in UTC, in zones with and without clock changes.
TEST_F(FixedClock, ExpiringSoonAtOneMomentAgreesWithTheClockAcrossClockChanges)
{
    ZoneScope zones;
    for (const char *zone : kClockChangeZones) {
        zones.set(zone);
        // Read after the zone is set, so that 10:00 is local time in that zone.
        const QDateTime n = now();
        QList<QDateTime> expiries;
        // Covers four days in steps of 7 minutes, 823 in all. As 7 does not divide 60, the times
        // fall on different minutes in successive hours.
        for (int m = 0; m < 4 * 24 * 60; m += 7) {
            expiries << QDateTime(QDate(2026, 3, 27), QTime(0, 0)).addSecs(m * 60);
            // Runs from day 29 to day 33 and from two days before now to two days after, which
            // crosses both ends of the window.
            expiries << n.addDays(29).addSecs(m * 60) << n.addSecs(-2 * 24 * 3600 + m * 60);
        }
        expiries << QDateTime(n.date().addDays(30), QTime(23, 30), QTimeZone::utc()) << QDateTime(n.date(), QTime(9, 0), QTimeZone::utc());
        const qint64 at = Clock::nowMs();
        // A new object for each zone, since day offsets gathered in one zone would be wrong in the
        // next.
        LocalDayOffsets offsets;
        for (const QDateTime &expiry : expiries)
            ASSERT_EQ(stocked(1, expiry).isExpiringSoon(at, offsets), stocked(1, expiry).isExpiringSoon())
                << zone << " " << expiry.toString(Qt::ISODateWithMs).toStdString();
        // The version with a given moment must also leave out records without stock or without an
        // expiry.
        EXPECT_FALSE(stocked(0, n.addDays(3)).isExpiringSoon(at, offsets));
        EXPECT_FALSE(stocked(1, std::nullopt).isExpiringSoon(at, offsets));
    }
}

TEST(OrganizationProductModelTest, NeedsPricingAndMargin)
{
    struct Case {
        std::optional<double> sell, reference, average, cost;
        bool needs;
    };
    // A price is needed when none is set, or it is 0, and the reference price is at least 5 %
    // above the average cost. For an average of 9 the bar is 9.45, so 10 passes and 9.4 does not;
    // for 20 it is 21, so 20.99 falls just short. With no cost at all there is no bar, but without
    // a reference above 0 the answer is no.
    const Case cases[] = {
        {0, 10, 9, std::nullopt, true},     {0, 9.4, 9, std::nullopt, false},   {std::nullopt, 10, std::nullopt, std::nullopt, true},
        {12, 10, 1, 1, false},              {0, std::nullopt, 9, 9, false},     {0, 0, 9, 9, false},
        {0, 10, 0, 100, true},              // a present average of 0 is used, and never blocks
        {0, 3.15, 3, std::nullopt, true},   // 3 × 1.05 is 3.1500000000000004: equal in cents, not refused
        {0, 21, 20, std::nullopt, true},    {0, 20.99, 20, std::nullopt, false},
    };
    for (const Case &c : cases) {
        OrganizationProduct p;
        p.sellPrice = c.sell;
        p.referenceSellPrice = c.reference;
        p.avgCostPrice = c.average;
        p.costPrice = c.cost;
        EXPECT_EQ(p.needsPricing(), c.needs) << c.reference.value_or(-1) << " vs " << c.average.value_or(-1);
    }
    OrganizationProduct m;
    m.costPrice = 8;
    m.sellPrice = 10;
    // The margin is measured against the cost: (10 - 8) / 8 gives 25, where dividing by the
    // selling price would give 20. A sale below cost is negative, and a cost of 0 or none gives no
    // margin, as there is nothing to divide by.
    EXPECT_DOUBLE_EQ(*m.profitMargin(), 25);
    m.sellPrice = 6;
    EXPECT_DOUBLE_EQ(*m.profitMargin(), -25);
    m.costPrice = 0;
    EXPECT_FALSE(m.profitMargin());
    m.costPrice.reset();
    EXPECT_FALSE(m.profitMargin());
}

TEST(OrganizationProductModelTest, CopyWithReplacesOnlyWhatIsGiven)
{
    OrganizationProductModel m = OrganizationProductModel::fromMap(baseRow());
    m.costPrice = 3;
    m.quantity = 4;
    const OrganizationProductModel same = m.copyWith();
    EXPECT_EQ(same.costPrice, 3.0);
    EXPECT_EQ(same.quantity, 4.0);
    EXPECT_EQ(same.productId, "p-1");
    // An empty optional means that the value is kept, so the cost stays at 3 while the quantity
    // given after it becomes 9.
    const OrganizationProductModel moreStock = m.copyWith(std::nullopt, 9);
    EXPECT_EQ(moreStock.costPrice, 3.0);
    EXPECT_EQ(moreStock.quantity, 9.0);
}

TEST(ProductModelTest, CodecAndStrictReader)
{
    struct Case {
        QVariant value;
        std::optional<QStringList> decoded;
    };
    // Only a list is decoded, either as JSON text or as a ready QVariantList. Valid JSON of
    // another shape, such as an object or a bare 12, gives nothing, just like broken text. Entries
    // turn into text, and "0629" keeps its leading zero.
    const Case cases[] = {
        {QVariant(), std::nullopt},
        {R"(["0629", 42])", QStringList{"0629", "42"}},
        {"   ", std::nullopt},
        {R"({"a":1})", std::nullopt},
        {"not json", std::nullopt},
        {"12", std::nullopt},
        {QVariantList{"x", 5}, QStringList{"x", "5"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeAlternativeBarcodes(c.value), c.decoded) << c.value.toString().toStdString();
    // An empty list is encoded as no value, the same as an absent one, and not as the text [].
    EXPECT_EQ(encodeAlternativeBarcodes(QStringList{}), std::nullopt);
    EXPECT_EQ(encodeAlternativeBarcodes(std::nullopt), std::nullopt);
    EXPECT_EQ(encodeAlternativeBarcodes(QStringList{"a", "b"}), QString(R"(["a","b"])"));

    // A null name reads as empty text, a date without a time is accepted, and an unreadable
    // deletion date does not reject the row.
    const QVariantMap ok{{"id", "p"}, {"name", QVariant()}, {"created_at", "2026-01-01"}, {"updated_at", "2026-01-01T10:00:00"},
                         {"deleted_at", "garbage"}};
    const ProductModel p = ProductModel::fromMap(ok);
    EXPECT_EQ(p.id, QString("p"));
    EXPECT_EQ(p.name, "");
    QVariantMap strips = ok;
    strips["product_strips_count"] = 2.5;
    EXPECT_THROW(ProductModel::fromMap(strips), std::invalid_argument);
    QVariantMap badTime = ok;
    badTime["updated_at"] = "soon";
    EXPECT_THROW(ProductModel::fromMap(badTime), std::invalid_argument);
    // A missing creation time is an error here, whereas OrganizationProductModel falls back to the
    // current time.
    QVariantMap noTime = ok;
    noTime.remove("created_at");
    EXPECT_THROW(ProductModel::fromMap(noTime), std::invalid_argument);
}

TEST(ActiveIngredientTest, TwoKeyFallbacksAndBlankFields)
{
    // The blank ATCCode counts as absent, so the second key supplies the value. Blank name and
    // unit stay unset instead of becoming empty text, and the number 0.5 is read as the text
    // "0.5".
    const ActiveIngredient a = ActiveIngredient::fromMap(
        {{"name", "  "}, {"ATCCode", "   "}, {"atc_code", "N02BE01"}, {"contraindications", "Liver"}, {"strength", 0.5},
         {"unit", ""}, {"pregnancy_category_fda", "B"}});
    EXPECT_FALSE(a.name);
    EXPECT_EQ(a.atcCode, QString("N02BE01"));
    EXPECT_EQ(a.contraindications, QString("Liver"));
    EXPECT_EQ(a.strength, QString("0.5"));
    EXPECT_FALSE(a.unit);
    EXPECT_EQ(a.pregnancyCategoryFda, QString("B"));
}
