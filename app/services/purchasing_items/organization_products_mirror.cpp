#include "services/purchasing_items/organization_products_mirror.h"

#include "services/products/product_search_mirror.h"
#include "services/purchasing_items/purchase_queries.h"
#include "services/sync/database_change_follower.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/detach.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QSet>

#include <QCoroFuture>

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

// The point of sale's part: the catalogue's live products by id (name only), and the pharmacy's
// live rows by rowid with the stock of each in the main storage.
struct PosName {
    bool named = false;
    bool comparable = true; // a text or none
    QByteArray name;
    // Its place among the live products by name (none first) and id: the names are read in that order.
    quint32 rank = 0;
};

struct PosCarried {
    QByteArray id;
    QByteArray productId;
    double quantity = 0;
    QByteArray latestExpiry; // of its movements with one (none: empty and not dated)
    bool dated = false;
};

struct PosPart {
    quint64 productChanges = 0;
    quint64 namesEdition = 0; // raised whenever the names are cleared or read again
    QHash<QByteArray, PosName> names;
    bool namesRead = false;
    bool namesUsable = false;
    quint64 namesAt = 0;

    QString organizationId;
    QString mainStorageId;
    QHash<qint64, PosCarried> rows;
    QHash<QByteArray, QList<qint64>> rowsOfProduct;
    bool rowsRead = false;
    bool rowsUsable = false;
    // Changes committed since the rows were read: whole (read them all again), or the rowids of
    // the movements and of the pharmacy's rows a local write touched.
    bool rowsWhole = false;
    QSet<qint64> movements;
    QSet<qint64> pharmacyRows;
    // The highest rowid of the live movements counted in the rows' stock: a movement changed above
    // it is one written since (rowids only grow), whose share is added to its row alone.
    qint64 movementsCountedTo = 0;

    // The read under way, which a use coming meanwhile waits for, and whether it reads a part whole.
    std::shared_ptr<QPromise<void>> reading;
    bool readingWhole = false;
    int loads = 0;
    int rowReads = 0;

    void drop()
    {
        names.clear();
        ++namesEdition;
        namesRead = namesUsable = false;
        rows.clear();
        rowsOfProduct.clear();
        rowsRead = rowsUsable = rowsWhole = false;
        movements.clear();
        pharmacyRows.clear();
        movementsCountedTo = 0;
    }
};

struct State {
    DatabaseChangeFollower follower;
    PosPart pos;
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

// The point of sale's note of a commit: the rows a local write touched, or the whole table.
void notePosChanges(const QSet<QString> &tables)
{
    PosPart &pos = state().pos;
    if (tables.contains(QStringLiteral("products")))
        ++pos.productChanges;
    syncdb::Database *db = state().follower.database();
    const std::optional<syncdb::ChangedRows> none;
    const std::optional<syncdb::ChangedRows> &changed = db ? db->committedRows() : none;
    const auto note = [&](const QString &table, QSet<qint64> &into) {
        if (!tables.contains(table) || pos.rowsWhole)
            return;
        if (!changed || !changed->followed(table)) {
            pos.rowsWhole = true;
            return;
        }
        into.unite(changed->rowids.value(table));
    };
    note(QStringLiteral("organization_product_transactions"), pos.movements);
    note(QStringLiteral("organization_products"), pos.pharmacyRows);
    if (pos.rowsWhole || pos.movements.size() + pos.pharmacyRows.size() > syncdb::ChangedRows::kMaxFollowedRows) {
        pos.rowsWhole = true;
        pos.movements.clear();
        pos.pharmacyRows.clear();
    }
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
            notePosChanges(tables);
        },
        [] {
            state().drop();
            state().pos.drop();
        });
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

    // A name as the point of sale's names read gives it: "n" for none, "x" for one that is no text,
    // else "<bytes> <name>".
    bool posName(PosName &out)
    {
        if (p_ == end_)
            return false;
        if (*p_ == 'n' || *p_ == 'x') {
            out.named = *p_ == 'x';
            out.comparable = *p_++ == 'n';
            return true;
        }
        out.named = true;
        return sized(out.name);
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

namespace {

// ---- The point of sale's part ----

// Every live product's id and name as one blob of "<bytes> <id>" and a name (see EntryReader::posName),
// by name (none first) and id: the byte order SQLite compares texts in, that of compareBytes.
const QString kPosNamesSql = QStringLiteral(
    "SELECT COUNT(*) AS n, CAST(group_concat(CASE WHEN typeof(id) = 'text' THEN length(CAST(id AS BLOB)) || ' ' || id || "
    "CASE typeof(name) WHEN 'text' THEN length(CAST(name AS BLOB)) || ' ' || name WHEN 'null' THEN 'n' ELSE 'x' END END, '') "
    "AS BLOB) AS e FROM (SELECT id, name FROM products WHERE deleted_at IS NULL ORDER BY +name, id)");

// The signed stock of one pharmacy row o in the main storage ?2, over its live movements t.
const QString kPosRowStock = QStringLiteral(
    "SUM(CASE WHEN t.type = 'in' AND (t.storage_id IS NULL OR t.storage_id = ?2) THEN CAST(t.quantity AS REAL) "
    "WHEN t.type = 'out' AND (t.storage_id IS NULL OR t.storage_id = ?2) THEN -CAST(t.quantity AS REAL) ELSE 0 END)");

// The latest expiry of the movements t that carry one.
const QString kPosRowExpiry = QStringLiteral("MAX(CASE WHEN t.expire_date IS NOT NULL AND t.expire_date <> '' THEN t.expire_date END)");

const QString kPosRowColumns = QStringLiteral(
    "o.rowid AS r, typeof(o.id) = 'text' AND typeof(o.product_id) = 'text' AS ok, o.id AS id, o.product_id AS pid, ");

// The pharmacy's live rows, and the stock and latest expiry of every row's movements. The movements
// are read in their table's order (one pass over its pages; following the index row by row visits
// a page per movement) and grouped by the database; the two are joined here.
QString posRowsSql()
{
    return QStringLiteral("SELECT ") + kPosRowColumns +
           QStringLiteral("1 AS live FROM organization_products o WHERE o.organization_id = ?1 AND o.deleted_at IS NULL");
}

QString posRowMovementsSql()
{
    return QStringLiteral("SELECT t.organization_product_id AS op, ") + kPosRowStock + QStringLiteral(" AS q, ") + kPosRowExpiry +
           QStringLiteral(" AS x, MAX(t.rowid) AS m FROM organization_product_transactions t NOT INDEXED "
                          "WHERE t.deleted_at IS NULL GROUP BY t.organization_product_id");
}

// The share of each of the given live movements (by rowid) in the stock of its row in the main
// storage ?2, with its expiry and its row's rowid.
QString posNewMovementsSql(int count)
{
    QStringList marks;
    for (int k = 0; k < count; ++k)
        marks << QStringLiteral("?%1").arg(3 + k);
    return QStringLiteral("SELECT t.rowid AS m, o.rowid AS r, CASE WHEN t.type = 'in' AND (t.storage_id IS NULL OR "
                          "t.storage_id = ?2) THEN CAST(t.quantity AS REAL) WHEN t.type = 'out' AND (t.storage_id IS NULL "
                          "OR t.storage_id = ?2) THEN -CAST(t.quantity AS REAL) ELSE 0 END AS q, CASE WHEN t.expire_date IS "
                          "NOT NULL AND t.expire_date <> '' THEN t.expire_date END AS x "
                          "FROM organization_product_transactions t CROSS JOIN organization_products o ON o.id = "
                          "t.organization_product_id WHERE t.rowid IN (") +
           marks.join(QStringLiteral(", ")) + QStringLiteral(") AND t.deleted_at IS NULL AND o.organization_id = ?1");
}

// Rows by rowid, or the rows of movements by their rowids, whether they are the pharmacy's live
// rows, and the stock of each.
QString posRowsByRowidSql(bool ofMovements, int count)
{
    QStringList marks;
    for (int k = 0; k < count; ++k)
        marks << QStringLiteral("?%1").arg(3 + k);
    const QString list = marks.join(QStringLiteral(", "));
    const QString where = ofMovements
                              ? QStringLiteral("o.id IN (SELECT organization_product_id FROM organization_product_transactions "
                                               "WHERE rowid IN (") + list + QStringLiteral("))")
                              : QStringLiteral("o.rowid IN (") + list + QStringLiteral(")");
    return QStringLiteral("SELECT ") + kPosRowColumns +
           QStringLiteral("o.organization_id = ?1 AND o.deleted_at IS NULL AS live, COALESCE((SELECT ") + kPosRowStock +
           QStringLiteral(" FROM organization_product_transactions t WHERE t.organization_product_id = o.id "
                          "AND t.deleted_at IS NULL), 0) AS q, (SELECT ") + kPosRowExpiry +
           QStringLiteral(" FROM organization_product_transactions t WHERE t.organization_product_id = o.id "
                          "AND t.deleted_at IS NULL) AS x FROM organization_products o WHERE ") + where;
}

// The stock and latest expiry of a row's movements, by the row's id.
using PosMovements = QHash<QString, std::pair<QVariant, QVariant>>;

// Puts the rows read in place of what was held of them, their stock and expiry from `movements` when
// given (else from the grid's own columns); false when one cannot be held (an id or an expiry that is
// no text).
bool takePosRows(PosPart &pos, const syncdb::RowGrid &grid, const PosMovements *movements = nullptr)
{
    const int r = grid.column(QStringLiteral("r"));
    const int ok = grid.column(QStringLiteral("ok"));
    const int id = grid.column(QStringLiteral("id"));
    const int pid = grid.column(QStringLiteral("pid"));
    const int live = grid.column(QStringLiteral("live"));
    const int q = grid.column(QStringLiteral("q"));
    const int x = grid.column(QStringLiteral("x"));
    for (qsizetype i = 0; i < grid.rowCount(); ++i) {
        const qint64 rowid = grid.at(i, r).toLongLong();
        if (const auto held = pos.rows.constFind(rowid); held != pos.rows.constEnd()) {
            QList<qint64> &ofProduct = pos.rowsOfProduct[held->productId];
            ofProduct.removeOne(rowid);
            if (ofProduct.isEmpty())
                pos.rowsOfProduct.remove(held->productId);
            pos.rows.erase(held);
        }
        if (!grid.at(i, live).toBool())
            continue;
        const QString rowId = grid.at(i, id).toString();
        const auto moved = movements ? movements->constFind(rowId) : PosMovements::const_iterator();
        const bool hasMovements = movements && moved != movements->constEnd();
        const QVariant none;
        const QVariant &quantity = movements ? (hasMovements ? moved->first : none) : grid.at(i, q);
        const QVariant &expiry = movements ? (hasMovements ? moved->second : none) : grid.at(i, x);
        if (!grid.at(i, ok).toBool() || (!expiry.isNull() && expiry.typeId() != QMetaType::QString))
            return false;
        PosCarried row{rowId.toUtf8(), grid.at(i, pid).toString().toUtf8(), quantity.toDouble(), expiry.toString().toUtf8(),
                       !expiry.isNull()};
        pos.rowsOfProduct[row.productId].append(rowid);
        pos.rows.insert(rowid, std::move(row));
    }
    return true;
}

QCoro::Task<void> readPosNames(syncdb::Database &db)
{
    PosPart &pos = state().pos;
    const quint64 at = pos.productChanges;
    ++pos.loads;
    const syncdb::Rows read = co_await db.getAll(kPosNamesSql);
    pos.names.clear();
    ++pos.namesEdition;
    pos.namesUsable = false;
    qsizetype count = 0;
    if (read.size() == 1) {
        const QByteArray blob = read.first().value(QStringLiteral("e")).toByteArray();
        EntryReader entry(blob);
        pos.names.reserve(read.first().value(QStringLiteral("n")).toLongLong());
        bool readable = true;
        while (readable && !entry.atEnd()) {
            QByteArray id;
            PosName name;
            readable = entry.sized(id) && entry.posName(name);
            name.rank = quint32(count);
            if (readable) {
                pos.names.insert(id, std::move(name));
                ++count;
            }
        }
        pos.namesUsable = readable && count == read.first().value(QStringLiteral("n")).toLongLong();
    }
    pos.namesRead = true;
    pos.namesAt = at;
}

QCoro::Task<void> readPosRows(syncdb::Database &db, QString organizationId, QString mainStorageId)
{
    PosPart &pos = state().pos;
    pos.rowsWhole = false;
    pos.movements.clear();
    pos.pharmacyRows.clear();
    ++pos.loads;
    const QVariantList storage{QVariant(), mainStorageId};
    const syncdb::RowGrid movementsGrid = co_await db.getGrid(posRowMovementsSql(), storage);
    const QVariantList organization{organizationId};
    const syncdb::RowGrid grid = co_await db.getGrid(posRowsSql(), organization);
    PosMovements movements;
    movements.reserve(movementsGrid.rowCount());
    const int op = movementsGrid.column(QStringLiteral("op"));
    const int q = movementsGrid.column(QStringLiteral("q"));
    const int x = movementsGrid.column(QStringLiteral("x"));
    const int m = movementsGrid.column(QStringLiteral("m"));
    qint64 countedTo = 0;
    for (qsizetype i = 0; i < movementsGrid.rowCount(); ++i) {
        movements.insert(movementsGrid.at(i, op).toString(), {movementsGrid.at(i, q), movementsGrid.at(i, x)});
        countedTo = std::max(countedTo, movementsGrid.at(i, m).toLongLong());
    }
    pos.movementsCountedTo = countedTo;
    pos.rows.clear();
    pos.rowsOfProduct.clear();
    pos.rowsUsable = takePosRows(pos, grid, &movements);
    pos.organizationId = organizationId;
    pos.mainStorageId = mainStorageId;
    pos.rowsRead = true;
}

// Re-reads the rows the local writes since touched, a few hundred at a time: the rows changed and
// the rows of counted movements changed have their stock summed again; a movement written since the
// stock was counted adds its share to its row alone (a row summed again holds it already).
QCoro::Task<void> readTouchedPosRows(syncdb::Database &db)
{
    PosPart &pos = state().pos;
    QList<qint64> movements, written;
    for (const qint64 rowid : std::as_const(pos.movements))
        (rowid > pos.movementsCountedTo ? written : movements) << rowid;
    const QList<qint64> pharmacyRows(pos.pharmacyRows.cbegin(), pos.pharmacyRows.cend());
    pos.movements.clear();
    pos.pharmacyRows.clear();
    ++pos.rowReads;
    constexpr qsizetype kChunk = 500;
    QSet<qint64> summed;
    for (int pass = 0; pass < 3; ++pass) {
        const QList<qint64> *rowids = pass == 0 ? &pharmacyRows : pass == 1 ? &movements : &written;
        for (qsizetype from = 0; from < rowids->size(); from += kChunk) {
            const QList<qint64> part = rowids->mid(from, kChunk);
            QVariantList parameters{pos.organizationId, pos.mainStorageId};
            for (qint64 rowid : part)
                parameters << rowid;
            if (pass < 2) {
                const syncdb::RowGrid grid = co_await db.getGrid(posRowsByRowidSql(pass == 1, int(part.size())), parameters);
                const int r = grid.column(QStringLiteral("r"));
                for (qsizetype i = 0; i < grid.rowCount(); ++i)
                    summed.insert(grid.at(i, r).toLongLong());
                if (!takePosRows(pos, grid))
                    pos.rowsUsable = false;
                continue;
            }
            const syncdb::RowGrid grid = co_await db.getGrid(posNewMovementsSql(int(part.size())), parameters);
            const int r = grid.column(QStringLiteral("r"));
            const int q = grid.column(QStringLiteral("q"));
            const int x = grid.column(QStringLiteral("x"));
            for (qsizetype i = 0; i < grid.rowCount(); ++i) {
                const auto row = pos.rows.find(grid.at(i, r).toLongLong());
                if (row == pos.rows.end() || summed.contains(row.key()))
                    continue;
                row->quantity += grid.at(i, q).toDouble();
                const QVariant &expiry = grid.at(i, x);
                if (expiry.isNull())
                    continue;
                if (expiry.typeId() != QMetaType::QString) {
                    pos.rowsUsable = false;
                    continue;
                }
                const QByteArray text = expiry.toString().toUtf8();
                if (!row->dated || compareBytes(text, row->latestExpiry) > 0) {
                    row->latestExpiry = text;
                    row->dated = true;
                }
            }
        }
    }
    for (const qint64 rowid : std::as_const(written))
        pos.movementsCountedTo = std::max(pos.movementsCountedTo, rowid);
}

// Brings the names, and with `withRows` the pharmacy's rows, up to the changes committed so far, one
// read at a time.
QCoro::Task<void> freshenPos(QString organizationId, QString mainStorageId, bool withRows)
{
    PosPart &pos = state().pos;
    while (pos.reading) {
        const QFuture<void> done = pos.reading->future();
        co_await done;
    }
    const QPointer<syncdb::Database> db = state().follower.database();
    if (!db)
        co_return;
    const bool names = !pos.namesRead || pos.namesAt != pos.productChanges;
    const bool whole = withRows && (!pos.rowsRead || pos.rowsWhole || pos.organizationId != organizationId ||
                                    pos.mainStorageId != mainStorageId);
    const bool touched = withRows && (!pos.movements.isEmpty() || !pos.pharmacyRows.isEmpty());
    if (!names && !whole && !touched)
        co_return;
    auto reading = std::make_shared<QPromise<void>>();
    reading->start();
    pos.reading = reading;
    pos.readingWhole = names || whole;
    std::exception_ptr error;
    try {
        QElapsedTimer timer;
        timer.start();
        if (names)
            co_await readPosNames(*db);
        const qint64 namesMs = timer.restart();
        if (state().follower.database() == db) {
            if (whole)
                co_await readPosRows(*db, organizationId, mainStorageId);
            else if (touched)
                co_await readTouchedPosRows(*db);
        }
        if (names || whole)
            qInfo().noquote() << QStringLiteral("🔎 point-of-sale copy read: names %1 ms (%2), rows %3 ms (%4)")
                                     .arg(namesMs)
                                     .arg(pos.names.size())
                                     .arg(timer.elapsed())
                                     .arg(pos.rows.size());
    } catch (...) {
        error = std::current_exception();
        // What was half read is read whole again by the next use.
        pos.namesRead = false;
        pos.rowsRead = false;
    }
    if (state().follower.database() != db)
        pos.drop();
    pos.reading.reset();
    pos.readingWhole = false;
    reading->finish();
    if (error)
        std::rethrow_exception(error);
}

// The distinct products among the ids that have a live name, in the ids' order; none when one of them
// cannot be compared by name (the database then orders them).
// A product's id as the copy keeps it (the table's own key) beside its name entry.
struct NamedProduct {
    const QByteArray *id;
    const PosName *name;
    quint32 rank = 0; // the name's: kept here, the first by name are taken without a look at each name
};

std::optional<std::vector<NamedProduct>> namedProducts(const PosPart &pos, const QStringList &productIds, bool distinct)
{
    std::vector<NamedProduct> named;
    named.reserve(size_t(productIds.size()));
    // An id has one name entry: the entries seen stand for the ids seen.
    QSet<const PosName *> seen;
    if (!distinct)
        seen.reserve(productIds.size());
    // Ids are looked up without a copy of their own where they are ASCII, as ids are.
    QByteArray ascii;
    for (const QString &id : productIds) {
        ascii.resize(id.size());
        char *to = ascii.data();
        bool isAscii = true;
        for (const QChar c : id) {
            isAscii = isAscii && c.unicode() < 0x80;
            *to++ = char(c.unicode());
        }
        const auto name = isAscii ? pos.names.constFind(ascii) : pos.names.constFind(id.toUtf8());
        if (name == pos.names.constEnd())
            continue;
        if (!name->comparable)
            return std::nullopt;
        if (!distinct) {
            if (seen.contains(&*name))
                continue;
            seen.insert(&*name);
        }
        named.push_back({&name.key(), &*name, name->rank});
    }
    return named;
}

} // namespace

namespace {

// The name entry of each product of one copy of the search index, looked up as searches come to it,
// for one edition of the names: a term that half the catalogue holds costs its lookups once.
const PosName kNotLookedUp;

struct IndexNames {
    std::shared_ptr<const ProductSearchMirror::Texts> index;
    quint64 edition = 0;
    std::vector<NamedProduct> of; // name kNotLookedUp until looked up; none when not live

    void follow(const std::shared_ptr<const ProductSearchMirror::Texts> &newIndex, quint64 newEdition)
    {
        if (index == newIndex && edition == newEdition)
            return;
        index = newIndex;
        edition = newEdition;
        of.assign(size_t(index->size()), NamedProduct{nullptr, &kNotLookedUp});
    }
};

IndexNames &indexNames()
{
    static IndexNames names;
    return names;
}


// Adds the live products of the index places matched to `named`, leaving out those whose name entry
// is in `excluded`; false when one of them cannot be compared by name.
bool addIndexMatches(const PosPart &pos, const ProductSearchMirror::Matches &matches, const QSet<const PosName *> &excluded,
                     std::vector<NamedProduct> &named)
{
    if (!matches.index || matches.entries.empty())
        return true;
    IndexNames &names = indexNames();
    names.follow(matches.index, pos.namesEdition);
    named.reserve(named.size() + matches.entries.size());
    for (const qsizetype entry : matches.entries) {
        NamedProduct &product = names.of[size_t(entry)];
        if (product.name == &kNotLookedUp) {
            const std::optional<std::vector<NamedProduct>> one = namedProducts(pos, {matches.index->keys.at(entry)}, true);
            if (!one)
                return false;
            product = one->empty() ? NamedProduct{nullptr, nullptr} : one->front();
        }
        if (product.name && (excluded.isEmpty() || !excluded.contains(product.name)))
            named.push_back(product);
    }
    return true;
}

} // namespace

QCoro::Task<std::optional<QList<OrganizationProductsMirror::PosRow>>> OrganizationProductsMirror::rankedForPos(
    QString organizationId, QString mainStorageId, QStringList productIds, int limit)
{
    co_return co_await rankedForPos(std::move(organizationId), std::move(mainStorageId), ProductSearchMirror::Matches(),
                                    std::move(productIds), limit);
}

QCoro::Task<std::optional<QList<OrganizationProductsMirror::PosRow>>> OrganizationProductsMirror::rankedForPos(
    QString organizationId, QString mainStorageId, ProductSearchMirror::Matches matches, QStringList productIds, int limit)
{
    syncdb::Database &db = PowerSyncManager::db();
    follow(db);
    co_await freshenPos(organizationId, mainStorageId, true);
    const PosPart &pos = state().pos;
    if (!pos.namesUsable || !pos.rowsUsable || !pos.rowsRead || pos.organizationId != organizationId ||
        pos.mainStorageId != mainStorageId)
        co_return std::nullopt;
    struct Ranked {
        int tier;
        quint32 rank; // the product's place by name (none first) and id
        const QByteArray *productId;
        const QByteArray *rowId; // none for a product the pharmacy does not carry
        double quantity;
        const QByteArray *latestExpiry; // none when no movement has one
    };
    // The products the index does not hold and the others given, then the index's matches (their
    // names looked up once per copy), each product once.
    std::optional<std::vector<NamedProduct>> named = namedProducts(pos, matches.others + productIds, false);
    if (!named)
        co_return std::nullopt;
    QSet<const PosName *> listed;
    if (!named->empty() && !matches.entries.empty()) {
        listed.reserve(qsizetype(named->size()));
        for (const NamedProduct &product : *named)
            listed.insert(product.name);
    }
    if (!addIndexMatches(pos, matches, listed, *named))
        co_return std::nullopt;
    std::vector<Ranked> ranked;
    ranked.reserve(named->size());
    std::vector<const PosCarried *> carried;
    for (const NamedProduct &product : *named) {
        const QByteArray *key = product.id;
        const auto rows = pos.rowsOfProduct.constFind(*key);
        if (rows == pos.rowsOfProduct.constEnd()) {
            ranked.push_back({2, product.rank, key, nullptr, 0, nullptr});
            continue;
        }
        double quantity = 0;
        const QByteArray *expiry = nullptr;
        carried.clear();
        for (qint64 rowid : *rows) {
            const PosCarried &row = *pos.rows.constFind(rowid);
            carried.push_back(&row);
            quantity += row.quantity;
            if (row.dated && (!expiry || compareBytes(row.latestExpiry, *expiry) > 0))
                expiry = &row.latestExpiry;
        }
        const int tier = quantity > 0 ? 0 : quantity < 0 ? 1 : 2;
        for (const PosCarried *row : carried)
            ranked.push_back({tier, product.rank, key, &row->id, quantity, expiry});
    }
    // The rank stands for the name (none first) and then the product id, as the database orders them.
    const auto before = [](const Ranked &a, const Ranked &b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (!a.rowId || !b.rowId)
            return !a.rowId && b.rowId;
        return compareBytes(*a.rowId, *b.rowId) < 0;
    };
    const size_t kept = std::min(ranked.size(), size_t(std::max(0, limit)));
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(kept), ranked.end(), before);
    QList<PosRow> out;
    out.reserve(qsizetype(kept));
    for (size_t i = 0; i < kept; ++i)
        out.append({QString::fromUtf8(*ranked[i].productId), ranked[i].rowId ? QString::fromUtf8(*ranked[i].rowId) : QString(),
                    ranked[i].quantity,
                    ranked[i].latestExpiry ? QVariant(QString::fromUtf8(*ranked[i].latestExpiry)) : QVariant()});
    co_return out;
}

bool OrganizationProductsMirror::readyForPos(QString organizationId, QString mainStorageId)
{
    follow(PowerSyncManager::db());
    const PosPart &pos = state().pos;
    const bool ready = pos.namesRead && pos.namesUsable && pos.namesAt == pos.productChanges && pos.rowsRead &&
                       pos.rowsUsable && !pos.rowsWhole && !pos.readingWhole && pos.organizationId == organizationId &&
                       pos.mainStorageId == mainStorageId;
    if (!ready && !pos.reading)
        startDetached([](QString organizationId, QString mainStorageId) -> QCoro::Task<void> {
            try {
                co_await freshenPos(organizationId, mainStorageId, true);
                co_await ProductSearchMirror::ensureRead();
            } catch (const std::exception &e) {
                AppErrors::report(e, QStringLiteral("OrganizationProductsMirror.readyForPos"));
            }
        }(organizationId, mainStorageId));
    return ready;
}


QCoro::Task<std::optional<QStringList>> OrganizationProductsMirror::firstByName(ProductSearchMirror::Matches matches, int limit)
{
    syncdb::Database &db = PowerSyncManager::db();
    follow(db);
    co_await freshenPos(QString(), QString(), false);
    const PosPart &pos = state().pos;
    if (!pos.namesUsable || !matches.index)
        co_return std::nullopt;
    std::optional<std::vector<NamedProduct>> named = namedProducts(pos, matches.others, false);
    if (!named)
        co_return std::nullopt;
    std::vector<NamedProduct> live = std::move(*named);
    if (!addIndexMatches(pos, matches, {}, live))
        co_return std::nullopt;
    const size_t kept = std::min(live.size(), size_t(std::max(0, limit)));
    // By name (none first) and id: the order of the names' places.
    std::partial_sort(live.begin(), live.begin() + qsizetype(kept), live.end(),
                      [](const NamedProduct &a, const NamedProduct &b) { return a.rank < b.rank; });
    QStringList out;
    out.reserve(qsizetype(kept));
    for (size_t i = 0; i < kept; ++i)
        out << QString::fromUtf8(*live[i].id);
    co_return out;
}

int OrganizationProductsMirror::_posLoadCount() { return state().pos.loads; }

int OrganizationProductsMirror::_posRowReadCount() { return state().pos.rowReads; }

int OrganizationProductsMirror::_loadCount() { return state().loads; }

int OrganizationProductsMirror::_orderCount() { return state().orders; }

void OrganizationProductsMirror::resetForTests()
{
    state().follower.stop();
    state().drop();
    state().pos.drop();
    indexNames() = IndexNames();
    state().loads = 0;
    state().orders = 0;
    state().pos.loads = 0;
    state().pos.rowReads = 0;
}
