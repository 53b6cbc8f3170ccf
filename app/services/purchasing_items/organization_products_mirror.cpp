#include "services/purchasing_items/organization_products_mirror.h"

#include "services/purchasing_items/purchase_queries.h"
#include "services/sync/database_change_follower.h"
#include "services/sync/power_sync_manager.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <syncdb/database.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the rank of a product's rows depends on, as the database orders them: the catalogue's live
// flag, then the name's bytes (none first), then the product id's bytes; and its folded index text.
struct Product {
    bool listed = false;    // the product is there and not soft deleted
    bool comparable = true; // its name is a text or none, whose bytes order as the database orders it
    bool live = false;
    bool named = false;
    QByteArray name;
    QByteArray folded;
};

// A live row of the pharmacy, its id and its product's id as stored.
struct PharmacyRow {
    QByteArray id;
    QByteArray productId;
    bool operator==(const PharmacyRow &) const = default;
};

// The rows in rank order: row i's folded text is folded[ends[i-1], ends[i]).
struct Rows {
    QStringList rowIds;
    QStringList productIds;
    std::string folded;
    std::vector<size_t> ends;
};

struct State {
    DatabaseChangeFollower follower;
    quint64 catalogueChanges = 0; // of products or product_search_index
    quint64 rowChanges = 0;       // of organization_products
    QString organizationId;
    std::shared_ptr<const Rows> rows; // none when the copy could not be read
    // The sort data of the products read so far, by id, and the pharmacy's rows `rows` holds (by
    // id), with the text they were last read as (empty after a whole read).
    QHash<QByteArray, Product> products;
    std::vector<PharmacyRow> held;
    QByteArray heldText;
    quint64 readAt = 0;
    quint64 rowsReadAt = 0;
    bool read = false;
    int loads = 0;
    int orders = 0;

    void drop()
    {
        rows.reset();
        products.clear();
        held.clear();
        heldText.clear();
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
    state().follower.follow(
        db,
        [](const QSet<QString> &tables) {
            if (tables.contains(QStringLiteral("organization_products")))
                ++state().rowChanges;
            if (tables.contains(QStringLiteral("products")) || tables.contains(QStringLiteral("product_search_index")))
                ++state().catalogueChanges;
        },
        [] { state().drop(); });
}

// Reads the texts of an entry in turn: "<bytes> <text>" pieces and a product's sort data.
class EntryReader {
public:
    explicit EntryReader(const QByteArray &e) : p_(e.constData()), end_(p_ + e.size()) {}

    bool atEnd() const { return p_ == end_; }

    bool sized(QByteArray &out)
    {
        size_t n = 0;
        return size(n) && bytes(n, out);
    }

    bool product(Product &out)
    {
        size_t n = 0;
        out.listed = true;
        out.named = p_ != end_ && *p_ != 'n';
        out.comparable = p_ != end_ && *p_ != 'x';
        if (out.named && out.comparable) {
            if (!size(n))
                return false;
        } else if (p_ == end_ || ++p_ == end_ || *p_++ != ' ') {
            return false;
        }
        if (p_ == end_ || (*p_ != '0' && *p_ != '1'))
            return false;
        out.live = *p_++ == '1';
        if (!bytes(n, out.name))
            return false;
        out.folded = QByteArray(p_, end_ - p_);
        p_ = end_;
        return true;
    }

private:
    bool size(size_t &n)
    {
        n = 0;
        if (p_ == end_ || *p_ < '0' || *p_ > '9')
            return false;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
            n = n * 10 + size_t(*p_++ - '0');
        return p_ != end_ && *p_++ == ' ';
    }
    bool bytes(size_t n, QByteArray &out)
    {
        if (size_t(end_ - p_) < n)
            return false;
        out = QByteArray(p_, qsizetype(n));
        p_ += n;
        return true;
    }

    const char *p_;
    const char *end_;
};

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    return c != 0 ? c : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void append(Rows &out, const PharmacyRow &row, const Product &product)
{
    out.rowIds << QString::fromUtf8(row.id);
    out.productIds << QString::fromUtf8(row.productId);
    out.folded.append(product.folded.constData(), size_t(product.folded.size()));
    out.ends.push_back(out.folded.size());
}

// The rows the database reads in rank order, each entry "<row id> <product id> <sort data>" (see
// PurchaseQueries); none when an entry is missing (a row without an id) or does not read. The
// products' sort data and the rows are kept for the reads of rows alone that follow.
std::shared_ptr<const Rows> parse(const syncdb::Rows &read, QHash<QByteArray, Product> &products,
                                  std::vector<PharmacyRow> &held)
{
    auto rows = std::make_shared<Rows>();
    rows->rowIds.reserve(read.size());
    rows->productIds.reserve(read.size());
    rows->ends.reserve(size_t(read.size()));
    held.reserve(size_t(read.size()));
    for (const syncdb::Row &r : read) {
        const QVariant v = r.value(QStringLiteral("e"));
        if (v.isNull())
            return nullptr;
        EntryReader entry(v.toByteArray());
        PharmacyRow row;
        Product product;
        if (!entry.sized(row.id) || !entry.sized(row.productId) || !entry.product(product))
            return nullptr;
        append(*rows, row, product);
        products.insert(row.productId, product);
        held.push_back(std::move(row));
    }
    std::sort(held.begin(), held.end(), [](const PharmacyRow &a, const PharmacyRow &b) { return a.id < b.id; });
    return rows;
}

// The rows of products that are listed, in rank order; none when one of them has a name the order
// cannot be told of here. Every product of the rows is known.
std::shared_ptr<const Rows> ordered(const std::vector<PharmacyRow> &rows, const QHash<QByteArray, Product> &products)
{
    std::vector<std::pair<const PharmacyRow *, const Product *>> listed;
    listed.reserve(rows.size());
    for (const PharmacyRow &row : rows) {
        const Product &product = *products.constFind(row.productId);
        if (!product.listed)
            continue;
        if (!product.comparable)
            return nullptr;
        listed.emplace_back(&row, &product);
    }
    std::sort(listed.begin(), listed.end(), [](const auto &a, const auto &b) {
        const Product &x = *a.second;
        const Product &y = *b.second;
        if (x.live != y.live)
            return x.live;
        if (x.named != y.named)
            return !x.named;
        if (const int c = compareBytes(x.name, y.name))
            return c < 0;
        if (const int c = compareBytes(a.first->productId, b.first->productId))
            return c < 0;
        return compareBytes(a.first->id, b.first->id) < 0;
    });
    auto out = std::make_shared<Rows>();
    for (const auto &[row, product] : listed)
        append(*out, *row, *product);
    return out;
}

// Reads the pharmacy's rows again. A change committed meanwhile leaves the copy stale for the next
// use; it still serves the use that read it.
QCoro::Task<void> load(QString organizationId)
{
    State &s = state();
    const QPointer<syncdb::Database> db = s.follower.database();
    const quint64 at = s.catalogueChanges;
    const quint64 rowsAt = s.rowChanges;
    ++s.loads;
    const QVariantList parameters{organizationId};
    const syncdb::Rows read = co_await db->getAll(PurchaseQueries::organizationRowsInRankOrder(), parameters);
    if (s.follower.database() != db)
        co_return;
    s.drop();
    s.rows = parse(read, s.products, s.held);
    s.organizationId = organizationId;
    s.readAt = at;
    s.rowsReadAt = rowsAt;
    s.read = true;
}

// After changes of organization_products alone: reads the pharmacy's row ids, keeps the copy when
// they are the rows held (the order depends on the products and the ids alone), and otherwise
// orders them again here, reading the sort data of the products not known yet. False when the rows
// must be read whole again (something else changed meanwhile, or a row or product this cannot
// order).
QCoro::Task<bool> refreshRows(QString organizationId)
{
    State &s = state();
    const QPointer<syncdb::Database> db = s.follower.database();
    const quint64 at = s.catalogueChanges;
    const quint64 rowsAt = s.rowChanges;
    const std::shared_ptr<const Rows> base = s.rows;
    const auto unchanged = [&] {
        return s.follower.database() == db && s.catalogueChanges == at && s.rows == base && s.organizationId == organizationId;
    };
    if (!base) // the copy could not be read: it is read whole again
        co_return false;
    const QVariantList parameters{organizationId};
    const syncdb::Rows read = co_await db->getAll(PurchaseQueries::organizationRowIds(), parameters);
    if (!unchanged() || read.size() != 1)
        co_return false;
    const QByteArray text = read.first().value(QStringLiteral("e")).toByteArray();
    if (!s.heldText.isEmpty() && text == s.heldText) {
        s.rowsReadAt = rowsAt;
        co_return true;
    }
    std::vector<PharmacyRow> current;
    EntryReader entry(text);
    while (!entry.atEnd()) {
        PharmacyRow row;
        if (!entry.sized(row.id) || !entry.sized(row.productId))
            co_return false;
        current.push_back(std::move(row));
    }
    if (qsizetype(current.size()) != read.first().value(QStringLiteral("n")).toLongLong())
        co_return false;
    std::sort(current.begin(), current.end(), [](const PharmacyRow &a, const PharmacyRow &b) { return a.id < b.id; });
    if (current == s.held) {
        s.heldText = text;
        s.rowsReadAt = rowsAt;
        co_return true;
    }
    QSet<QByteArray> missing;
    for (const PharmacyRow &row : current)
        if (!s.products.contains(row.productId))
            missing.insert(row.productId);
    if (!missing.isEmpty()) {
        QStringList ids;
        for (const QByteArray &id : std::as_const(missing)) {
            ids << QString::fromUtf8(id);
            if (ids.last().toUtf8() != id)
                co_return false;
        }
        const std::optional<std::pair<QByteArray, int>> list = PurchaseQueries::fixedWidthIdList(ids);
        if (!list)
            co_return false;
        const QVariantList listed{list->first, list->second};
        const syncdb::Rows found = co_await db->getAll(PurchaseQueries::productSortEntries(), listed);
        if (!unchanged())
            co_return false;
        for (const syncdb::Row &r : found) {
            EntryReader e(r.value(QStringLiteral("e")).toByteArray());
            QByteArray id;
            Product product;
            if (!e.sized(id) || !e.product(product) || !missing.contains(id))
                co_return false;
            product.listed = r.value(QStringLiteral("kept")).toBool();
            s.products.insert(id, product);
            missing.remove(id);
        }
        for (const QByteArray &id : std::as_const(missing)) // no such product
            s.products.insert(id, Product{});
    }
    std::shared_ptr<const Rows> rows = ordered(current, s.products);
    if (!rows)
        co_return false;
    ++s.orders;
    s.rows = std::move(rows);
    s.held = std::move(current);
    s.heldText = text;
    s.rowsReadAt = rowsAt;
    co_return true;
}

} // namespace

QCoro::Task<std::optional<QStringList>> OrganizationProductsMirror::rowsBeginningWith(QString organizationId,
                                                                                     QString foldedTerm,
                                                                                     QStringList excludedProductIds)
{
    syncdb::Database &db = PowerSyncManager::db();
    follow(db);
    State &s = state();
    if (!s.read || s.readAt != s.catalogueChanges || s.organizationId != organizationId) {
        co_await load(organizationId);
    } else if (s.rowsReadAt != s.rowChanges) {
        const bool kept = co_await refreshRows(organizationId);
        if (!kept && s.follower.database())
            co_await load(organizationId);
    }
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

int OrganizationProductsMirror::_orderCount() { return state().orders; }

void OrganizationProductsMirror::resetForTests()
{
    state().follower.stop();
    state().drop();
    state().loads = 0;
    state().orders = 0;
}
