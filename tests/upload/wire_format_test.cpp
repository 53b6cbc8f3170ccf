/*
 * Pins down the JSON sent to the upload endpoint and how a transaction is cut into requests.
 * Operations are built first, measured, grouped into chunks under a count and a size limit, and
 * wrapped in a body that names its group when there are several chunks. Key order is checked as
 * well as content, and the time limit is checked against the number of operations.
 */
#include "services/upload/upload_wire_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

// The ordered JSON type keeps insertion order, so comparing these lists checks the order on the
// wire. The default type would sort the keys and hide a change.
std::vector<std::string> keysOf(const Json &j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace

TEST(UploadWireFormat, OperationKeysAndActorRules)
{
    struct Case {
        std::optional<QString> user;
        std::optional<QString> grant;
        std::vector<std::string> keys;
    };
    // A grant is sent only along with a user. On its own it is dropped, so the third row has the
    // same keys as the fourth.
    const std::vector<Case> cases{
        {QString("u1"), QString("g1"), {"op", "table", "id", "data", "actor_user_id", "actor_grant_id"}},
        {QString("u1"), std::nullopt, {"op", "table", "id", "data", "actor_user_id"}},
        {std::nullopt, QString("g1"), {"op", "table", "id", "data"}},
        {std::nullopt, std::nullopt, {"op", "table", "id", "data"}},
    };
    for (const Case &c : cases) {
        const Json op = uploadOperationJson(c.user, c.grant, Json{{"name", "x"}}, "row-1", "INSERT", "customers");
        EXPECT_EQ(keysOf(op), c.keys);
        EXPECT_EQ(op["op"], "INSERT");
        EXPECT_EQ(op["table"], "customers");
        EXPECT_EQ(op["id"], "row-1");
    }
}

TEST(UploadWireFormat, BodyKeysInOrderAndGroupOnlyWhenChunked)
{
    // Chunk 1 of 1 is a whole transaction, so the group fields are left out.
    const Json single = uploadRequestBody("org-1", Json::array(), 42, 1, 1);
    EXPECT_EQ(keysOf(single), (std::vector<std::string>{"organization_id", "operations"}));
    const Json chunked = uploadRequestBody("org-1", Json::array(), 42, 2, 3);
    EXPECT_EQ(keysOf(chunked),
              (std::vector<std::string>{"organization_id", "operations", "upload_group", "chunk_index", "chunk_count"}));
    EXPECT_EQ(chunked["upload_group"], "grp|42");
    EXPECT_EQ(chunked["chunk_index"], 2);
    EXPECT_EQ(chunked["chunk_count"], 3);
}

TEST(UploadWireFormat, ChunkingTable)
{
    struct Case {
        const char *name;
        std::vector<qint64> sizes;
        std::vector<size_t> chunkSizes;
    };
    // An operation above the size limit is not split but gets a chunk of its own, and the small
    // one after it opens another.
    std::vector<qint64> bigThenSmall{10, 600000, 10};
    std::vector<qint64> sixHundredK(6, 100000); // 600 000 units in 6 operations
    // Two limits apply: 500 operations and 524288 units. Five operations of 100000 fit and the
    // sixth would make 600000, while 2 × 262144 hits the limit exactly and stays together. An
    // empty list still gives one empty chunk.
    const std::vector<Case> cases{
        {"500 small", std::vector<qint64>(500, 10), {500}},
        {"501 small", std::vector<qint64>(501, 10), {500, 1}},
        {"1001 small", std::vector<qint64>(1001, 10), {500, 500, 1}},
        {"cut by size", sixHundredK, {5, 1}},
        {"exactly the limit", {262144, 262144}, {2}},
        {"one over the limit alone", bigThenSmall, {1, 1, 1}},
        {"empty", {}, {0}},
    };
    for (const Case &c : cases) {
        // Items are their own positions, so sizeOf can look up a size and the loop below can check
        // that the chunks, joined, count up from 0 without gaps or repeats.
        std::vector<int> items(c.sizes.size());
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = static_cast<int>(i);
        const std::function<qint64(const int &)> sizeOf = [&](const int &i) { return c.sizes[static_cast<size_t>(i)]; };
        const auto chunks = chunkOperations<int>(items, sizeOf);
        std::vector<size_t> got;
        int expectNext = 0;
        for (const auto &chunk : chunks) {
            got.push_back(chunk.size());
            for (int i : chunk)
                EXPECT_EQ(i, expectNext++) << c.name; // order kept
        }
        EXPECT_EQ(got, c.chunkSizes) << c.name;
    }
}

TEST(UploadWireFormat, SizeCountsUtf16UnitsNotBytes)
{
    // Both texts have four letters and so four units, though the Arabic one takes eight bytes in
    // UTF-8.
    const Json latin = uploadOperationJson(std::nullopt, std::nullopt, Json{{"n", "abcd"}}, "1", "INSERT", "t");
    const Json arabic = uploadOperationJson(std::nullopt, std::nullopt, Json{{"n", "مرحب"}}, "1", "INSERT", "t");
    EXPECT_EQ(uploadOperationSize(latin), uploadOperationSize(arabic));
    // For pure ASCII, bytes and units agree, which ties the measure to the whole serialised text.
    EXPECT_EQ(uploadOperationSize(latin), static_cast<qint64>(latin.dump().size()));
    // Four-byte sequences count two units; an invalid byte is sent as one replacement character.
    for (const std::string text : {std::string("\xF0\x9F\x98\x80 x"), std::string("a\xFF\xC3b"), std::string("\xE2\x82\xAC")}) {
        const Json op = uploadOperationJson(std::nullopt, std::nullopt, Json{{"n", text}}, "1", "INSERT", "t");
        // The replace handler is needed because the default one throws on invalid UTF-8.
        const std::string sent = op.dump(-1, ' ', false, Json::error_handler_t::replace);
        EXPECT_EQ(uploadOperationSize(op), QString::fromUtf8(sent.data(), qsizetype(sent.size())).size()) << text;
    }
}

TEST(UploadWireFormat, TimeLimitTable)
{
    // The rows fit 30 s plus one per 40 operations, rounded down, with a ceiling of 300: 500 gives
    // 30 + 12 = 42, and 12000 would give 330 but is capped.
    const std::vector<std::pair<qint64, int>> cases{{0, 30}, {1, 30}, {40, 31}, {500, 42}, {12000, 300}, {100000, 300}};
    for (const auto &[n, seconds] : cases)
        EXPECT_EQ(uploadTimeoutSeconds(n), seconds) << n;
}
