#include "services/purchasing_items/organization_products_mirror.h"

#include "services/purchasing_items/purchase_queries.h"
#include "services/sync/database_change_follower.h"
#include "services/sync/power_sync_manager.h"

#include <QPointer>
#include <QSet>

#include <syncdb/database.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rows in rank order: row i's folded text is folded[ends[i-1], ends[i]).
struct Rows {
    QStringList rowIds;
    QStringList productIds;
    std::string folded;
    std::vector<size_t> ends;
};

struct State {
    DatabaseChangeFollower follower;
    quint64 changes = 0;
    QString organizationId;
    std::shared_ptr<const Rows> rows; // none when the copy could not be read
    quint64 readAt = 0;
    bool read = false;
    int loads = 0;

    void drop()
    {
        rows.reset();
        read = false;
    }
};

State &state()
{
    static State s;
    return s;
}

void follow(syncdb::Database &db)
{
    static const QSet<QString> followed{QStringLiteral("organization_products"), QStringLiteral("products"),
                                        QStringLiteral("product_search_index")};
    state().follower.follow(
        db,
        [](const QSet<QString> &tables) {
            if (tables.intersects(followed))
                ++state().changes;
        },
        [] { state().drop(); });
}

// Each entry is "<row id bytes> <product id bytes> <row id><product id><folded>"; none when an
// entry is missing (a row without an id) or does not read.
std::shared_ptr<const Rows> parse(const syncdb::Rows &read)
{
    auto rows = std::make_shared<Rows>();
    rows->rowIds.reserve(read.size());
    rows->productIds.reserve(read.size());
    rows->ends.reserve(size_t(read.size()));
    for (const syncdb::Row &r : read) {
        const QVariant v = r.value(QStringLiteral("e"));
        if (v.isNull())
            return nullptr;
        const QByteArray e = v.toByteArray();
        const char *p = e.constData();
        const char *end = p + e.size();
        size_t sizes[2] = {0, 0};
        for (size_t &n : sizes) {
            if (p == end || *p < '0' || *p > '9')
                return nullptr;
            while (p < end && *p >= '0' && *p <= '9')
                n = n * 10 + size_t(*p++ - '0');
            if (p == end || *p++ != ' ')
                return nullptr;
        }
        if (size_t(end - p) < sizes[0] + sizes[1])
            return nullptr;
        rows->rowIds << QString::fromUtf8(p, qsizetype(sizes[0]));
        p += sizes[0];
        rows->productIds << QString::fromUtf8(p, qsizetype(sizes[1]));
        p += sizes[1];
        rows->folded.append(p, size_t(end - p));
        rows->ends.push_back(rows->folded.size());
    }
    return rows;
}

// Reads the pharmacy's rows again. A change committed meanwhile leaves the copy stale for the next
// use; it still serves the use that read it.
QCoro::Task<void> load(QString organizationId)
{
    State &s = state();
    const QPointer<syncdb::Database> db = s.follower.database();
    const quint64 at = s.changes;
    ++s.loads;
    const QVariantList parameters{organizationId};
    const syncdb::Rows read = co_await db->getAll(PurchaseQueries::organizationRowsInRankOrder(), parameters);
    if (s.follower.database() != db)
        co_return;
    s.rows = parse(read);
    s.organizationId = organizationId;
    s.readAt = at;
    s.read = true;
}

} // namespace

QCoro::Task<std::optional<QStringList>> OrganizationProductsMirror::rowsBeginningWith(QString organizationId,
                                                                                     QString foldedTerm,
                                                                                     QStringList excludedProductIds)
{
    syncdb::Database &db = PowerSyncManager::db();
    follow(db);
    State &s = state();
    if (!s.read || s.readAt != s.changes || s.organizationId != organizationId)
        co_await load(organizationId);
    const std::shared_ptr<const Rows> rows = s.organizationId == organizationId ? s.rows : nullptr;
    if (!rows)
        co_return std::nullopt;
    const QSet<QString> excluded(excludedProductIds.cbegin(), excludedProductIds.cend());
    // The index range the database reads: texts from the term up to the term followed by the byte
    // 0xF5, which begin with the term.
    const std::string term = foldedTerm.toStdString();
    QStringList out;
    size_t from = 0;
    for (size_t i = 0; i < rows->ends.size(); from = rows->ends[i++]) {
        const size_t size = rows->ends[i] - from;
        const char *text = rows->folded.data() + from;
        if (size < term.size() || std::memcmp(text, term.data(), term.size()) != 0)
            continue;
        if (size > term.size() && static_cast<unsigned char>(text[term.size()]) >= 0xF5)
            continue;
        if (!excluded.isEmpty() && excluded.contains(rows->productIds.at(qsizetype(i))))
            continue;
        out << rows->rowIds.at(qsizetype(i));
    }
    co_return out;
}

int OrganizationProductsMirror::_loadCount() { return state().loads; }

void OrganizationProductsMirror::resetForTests()
{
    state().follower.stop();
    state().drop();
    state().loads = 0;
}
