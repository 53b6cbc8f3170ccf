/*
 * Checks how a code is matched to the product that owns it. One test feeds codes straight to the
 * normaliser; the database tests write rows through the fixture and run the lookups to their end
 * with awaitTask. They cover the places a product can hold a code, then a write transaction that
 * is rolled back. The last test needs no database.
 */
#include "catalogue_fixture.h"

#include "services/products/product_code_ownership.h"

using namespace catalogue_test;

namespace {

const QString kUpc = "036000291452";        // a valid UPC-A
const QString kUpcEan = "0036000291452";    // its 13-digit form
const QString kUpcGtin = "00036000291452";  // its GTIN-14

class CodeOwnershipTest : public CatalogueDbTest {
protected:
    // The parameters put alternatives before qr while the INSERT lists qr_code first, so the
    // argument list below swaps them back.
    void item(const QString &id, const QVariant &barCode, const QVariant &alternatives = QVariant(),
              const QVariant &qr = QVariant(), const QVariant &deletedAt = QVariant())
    {
        sql("INSERT INTO products (id, name, bar_code, qr_code, alternative_barcodes, deleted_at, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, '2026-01-01T09:00:00', '2026-01-01T09:00:00')",
            {id, QStringLiteral("Name of ") + id, barCode, qr, alternatives, deletedAt});
    }
    void identifier(const QString &productId, const QString &value)
    {
        sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES (uuid(), ?, 'gtin', ?)", {productId, value});
    }
    std::optional<CodeOwner> any(const QString &code, std::optional<QString> exclude = std::nullopt)
    {
        return awaitTask(ProductCodeOwnership::anyOwnerOf(PowerSyncManager::db(), code, exclude));
    }
    QString ownerId(const QString &code, std::optional<QString> exclude = std::nullopt)
    {
        const std::optional<CodeOwner> owner = any(code, exclude);
        return owner ? owner->id : QStringLiteral("<none>");
    }
};

} // namespace

TEST(CodeOwnershipVariants, ThreeFormsOfACode)
{
    // A blank code has no variants. The others give three in fixed order: the trimmed text, its
    // plain digits and the 14-digit form. Where the digits make no valid code, as with letters or
    // a wrong check digit, the trimmed text fills all three places, so duplicates are expected.
    const struct {
        QString code;
        QStringList variants;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {" 036000291452 ", {kUpc, kUpc, kUpcGtin}},
        {"0360-0029-1452", {"0360-0029-1452", kUpc, kUpcGtin}},
        {"ABC-123", {"ABC-123", "ABC-123", "ABC-123"}},
        {"6291041500214", {"6291041500214", "6291041500214", "6291041500214"}}, // wrong check digit
        {"--", {"--", "--", "--"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProductCodeOwnership::variantsOf(c.code), c.variants) << c.code.toStdString();
}

// The query is compared as 12 and as 14 digits; the 13-digit form with its one extra zero is
// neither, so that row stays unfound.
TEST_F(CodeOwnershipTest, TwelveDigitsFindTwelveAndFourteenDigitOwnersButNotThirteen)
{
    item("p12", kUpc);
    EXPECT_EQ(ownerId(kUpc), "p12");
    sql("UPDATE products SET bar_code = ? WHERE id = 'p12'", {kUpcGtin});
    EXPECT_EQ(ownerId(kUpc), "p12");
    sql("UPDATE products SET bar_code = ? WHERE id = 'p12'", {kUpcEan});
    EXPECT_EQ(ownerId(kUpc), "<none>");
    sql("UPDATE products SET bar_code = NULL, qr_code = ? WHERE id = 'p12'", {kUpcGtin});
    const std::optional<CodeOwner> owner = any(QStringLiteral("  ") + kUpc);
    ASSERT_TRUE(owner);
    // The owner carries the code as asked, trimmed, and not the GTIN-14 that the row stores.
    EXPECT_EQ(*owner, (CodeOwner{"p12", "Name of p12", kUpc, false}));
    // The enforced lookup looks at one source: a code held in qr_code is no hit for mainBarcode.
    EXPECT_FALSE(awaitTask(ProductCodeOwnership::enforcedOwnerOf(PowerSyncManager::db(), kUpc, std::nullopt,
                                                                 CodeOwnerSource::mainBarcode)));
    EXPECT_TRUE(awaitTask(ProductCodeOwnership::enforcedOwnerOf(PowerSyncManager::db(), kUpc, std::nullopt,
                                                                CodeOwnerSource::qrCode)));
}

TEST_F(CodeOwnershipTest, ExclusionDeletedRowsIdentifiersAndWholeAlternativeElements)
{
    item("self", kUpc);
    item("gone", "DEL-1", QVariant(), QVariant(), "2026-02-01T00:00:00");
    // Underscore and percent are wildcards in SQL LIKE, so these elements show that codes are
    // compared literally: ABC%123 must not find ABC_123. Letter case is ignored, and a part of an
    // element is no match.
    item("alt", QVariant(), R"(["ABC_123","x%y"])");
    item("ident", QVariant());
    identifier("ident", kUpcGtin);

    EXPECT_EQ(ownerId(kUpc, QStringLiteral("self")), "ident"); // itself excluded, the identifier next
    EXPECT_EQ(ownerId(kUpc), "self");
    EXPECT_EQ(ownerId("DEL-1"), "<none>");
    EXPECT_EQ(ownerId("abc_123"), "alt");
    EXPECT_EQ(ownerId("X%Y"), "alt");
    EXPECT_EQ(ownerId("ABC_12"), "<none>");
    EXPECT_EQ(ownerId("BC_123"), "<none>");
    EXPECT_EQ(ownerId("ABC%123"), "<none>");
    EXPECT_EQ(ownerId("abc_123", QStringLiteral("alt")), "<none>");
    EXPECT_EQ(ownerId(""), "<none>");

    // Blank and unowned codes are passed over, and the result names the code that hit in the
    // asker's spelling.
    const std::optional<CodeOwner> first =
        awaitTask(ProductCodeOwnership::firstOwnerAmong(PowerSyncManager::db(), {"  ", "nobody", "abc_123"}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, "alt");
    EXPECT_EQ(first->code, "abc_123");
    EXPECT_TRUE(awaitTask(ProductCodeOwnership::stillOwns(PowerSyncManager::db(), kUpc, "self")));
    EXPECT_FALSE(awaitTask(ProductCodeOwnership::stillOwns(PowerSyncManager::db(), kUpc, "ident")));
    EXPECT_FALSE(awaitTask(ProductCodeOwnership::stillOwns(PowerSyncManager::db(), "nobody", "self")));
}

TEST_F(CodeOwnershipTest, InsideAWriteTransactionTheChecksSeeItsOwnRowsAndARollbackLeavesNone)
{
    item("existing", "EX-1");
    const QString insert = QStringLiteral("INSERT INTO products (id, name, bar_code, created_at, updated_at) VALUES "
                                          "('new', 'New', ?, '2026-01-01T09:00:00', '2026-01-01T09:00:00')");
    const QVariantList arguments{kUpcGtin};
    // The coroutine below captures by reference, so what it uses is declared out here, where it
    // outlives each suspension.
    const QString existingCode = QStringLiteral("EX-1");
    const QString excluded = QStringLiteral("new");
    std::optional<CodeOwner> inside;
    std::optional<CodeOwner> existing;
    try {
        awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await tx.execute(insert, arguments);
            // Reading through the transaction lets the lookup see the row inserted just above,
            // before any commit.
            const CodeReadContext context(tx);
            inside = co_await ProductCodeOwnership::anyOwnerOf(context, kUpc, std::nullopt);
            existing = co_await ProductCodeOwnership::anyOwnerOf(context, existingCode, excluded);
            // Leaving by an exception forces the rollback. Had something thrown sooner, inside or
            // existing would still be empty and the asserts below would fail.
            throw std::runtime_error("roll back");
        }));
    } catch (const std::runtime_error &) {
    }
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->id, "new");
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->id, "existing");
    EXPECT_EQ(ownerId(kUpc), "<none>");
}

TEST(CodeOwnershipException, TextFormNamesTheCodeAndTheOwner)
{
    const DuplicateProductCodeException e(CodeOwner{"p1", "Panadol", "6291041500213", false});
    EXPECT_EQ(e.toString(), QString::fromUtf8("DuplicateProductCodeException(6291041500213 → Panadol)"));
    // The escaped bytes are the UTF-8 form of the arrow.
    EXPECT_STREQ(e.what(), "DuplicateProductCodeException(6291041500213 \xe2\x86\x92 Panadol)");
}
