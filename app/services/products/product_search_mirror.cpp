#include "services/products/product_search_mirror.h"

#include "services/sync/database_change_follower.h"
#include "services/sync/power_sync_manager.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>
#include <QHash>
#include <QSet>

#include <syncdb/database.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using Texts = ProductSearchMirror::Texts;

// Every table's rows cross as one blob: stepping 100,000 rows into row maps costs more than the
// match itself. Each entry is "<key bytes> <text bytes> <key><text>", lengths in bytes.
const QString kIndexSql = QStringLiteral(
    "SELECT CAST(group_concat(length(CAST(id AS BLOB)) || ' ' || length(CAST(COALESCE(folded, '') AS BLOB)) || ' ' "
    "|| id || COALESCE(folded, ''), '') AS BLOB) AS b FROM product_search_index WHERE id IS NOT NULL");
// The codes lowered by the database's own lower() (the one ks_contains_lower applies), and as they
// are (for the equality). A row without a value or a product matches nothing.
const QString kCodesSql = QStringLiteral(
    "SELECT CAST(group_concat(length(CAST(product_id AS BLOB)) || ' ' || length(CAST(lower(value) AS BLOB)) || ' ' "
    "|| length(CAST(value AS BLOB)) || ' ' || product_id || lower(value) || value, '') AS BLOB) AS b "
    "FROM product_identifiers WHERE deleted_at IS NULL AND product_id IS NOT NULL AND value IS NOT NULL");

// The live products' codes lowered by the database's lower(), in row order: the alternative codes'
// text, and the bar code and QR code joined by the unit separator (a code never holds it).
const QString kLoweredCodesSql = QStringLiteral(
    "SELECT CAST(group_concat(length(CAST(id AS BLOB)) || ' ' || length(CAST(a AS BLOB)) || ' ' || length(CAST(e AS BLOB)) "
    "|| ' ' || id || a || e, '') AS BLOB) AS b FROM (SELECT id, COALESCE(lower(alternative_barcodes), '') AS a, "
    "COALESCE(lower(bar_code), '') || char(31) || COALESCE(lower(qr_code), '') AS e FROM products "
    "WHERE deleted_at IS NULL AND id IS NOT NULL ORDER BY rowid)");

// The live products' name and codes lowered by the database's lower(), joined by the unit separator,
// in row order; beside them the name as it is for the order, after a 0x01 byte (a name without one is
// empty, so that it sorts first as the database sorts NULL).
const QString kLoweredTextsSql = QStringLiteral(
    "SELECT CAST(group_concat(length(CAST(id AS BLOB)) || ' ' || length(CAST(t AS BLOB)) || ' ' || length(CAST(n AS BLOB)) "
    "|| ' ' || id || t || n, '') AS BLOB) AS b FROM (SELECT id, COALESCE(lower(name), '') || char(31) || "
    "COALESCE(lower(bar_code), '') || char(31) || COALESCE(lower(qr_code), '') || char(31) || "
    "COALESCE(lower(alternative_barcodes), '') AS t, CASE WHEN name IS NULL THEN '' ELSE char(1) || name END AS n "
    "FROM products WHERE deleted_at IS NULL AND id IS NOT NULL ORDER BY rowid)");

struct Copy {
    std::shared_ptr<const Texts> texts;
    std::shared_ptr<const Texts> values; // the codes as they are
    quint64 readAt = 0;                  // the change count it was read at
    bool read = false;
};

struct State {
    DatabaseChangeFollower follower;
    quint64 indexChanges = 0;
    quint64 codeChanges = 0;
    quint64 productChanges = 0;
    Copy index;
    Copy codes;
    Copy productCodes; // texts: the alternative codes; values: bar code and QR code
    Copy productTexts; // texts: name and codes lowered; values: the name for the order
    int loads = 0;

    void forget()
    {
        follower.stop();
        index = Copy();
        codes = Copy();
        productCodes = Copy();
        productTexts = Copy();
    }
};

State &state()
{
    static State s;
    return s;
}

// Follows the changes of this database; another one, or an opening, drops what was copied.
void follow(syncdb::Database &db)
{
    state().follower.follow(
        db,
        [](const QSet<QString> &tables) {
            State &st = state();
            if (tables.contains(QStringLiteral("product_search_index")))
                ++st.indexChanges;
            if (tables.contains(QStringLiteral("product_identifiers")))
                ++st.codeChanges;
            if (tables.contains(QStringLiteral("products")))
                ++st.productChanges;
        },
        [] {
            state().index = Copy();
            state().codes = Copy();
            state().productCodes = Copy();
            state().productTexts = Copy();
        });
}

bool fresh(const Copy &copy, quint64 changes) { return copy.read && copy.readAt == changes; }

enum class Table { index, codes, productCodes, productTexts };

Copy &copyOf(Table table)
{
    State &s = state();
    switch (table) {
    case Table::index: return s.index;
    case Table::codes: return s.codes;
    case Table::productCodes: return s.productCodes;
    case Table::productTexts: break;
    }
    return s.productTexts;
}

quint64 changesOf(Table table)
{
    const State &s = state();
    return table == Table::index ? s.indexChanges : table == Table::codes ? s.codeChanges : s.productChanges;
}

// Reads one table again. A change committed while it is read leaves the copy stale for the next
// match; the copy still serves the match that read it (it is at least as new as that match).
QCoro::Task<void> load(Table table)
{
    State &s = state();
    const QPointer<syncdb::Database> db = s.follower.database();
    const bool codes = table != Table::index;
    const quint64 at = changesOf(table);
    const QString sql = table == Table::index          ? kIndexSql
                        : table == Table::codes        ? kCodesSql
                        : table == Table::productCodes ? kLoweredCodesSql
                                                       : kLoweredTextsSql;
    ++s.loads;
    const syncdb::Rows rows = co_await db->getAll(sql);
    if (s.follower.database() != db)
        co_return;
    const QByteArray blob = rows.isEmpty() ? QByteArray() : rows.first().value(QStringLiteral("b")).toByteArray();
    // Its entries (and, for the index, each product's place) are made on a worker thread: a hundred
    // thousand of them held up the UI thread.
    using Parsed = std::pair<std::shared_ptr<const Texts>, std::shared_ptr<const Texts>>;
    QFuture<Parsed> parsing = QtConcurrent::run([blob, codes, placed = table == Table::index] {
        auto texts = std::make_shared<Texts>();
        auto values = codes ? std::make_shared<Texts>() : nullptr;
        ProductSearchMirror::_parseEntries(blob, *texts, values.get());
        if (placed) {
            texts->places.reserve(texts->size());
            for (qsizetype i = 0; i < texts->size(); ++i)
                texts->places.insert(texts->keys.at(i), i);
        }
        return Parsed(std::move(texts), std::move(values));
    });
    auto [texts, values] = co_await parsing;
    if (s.follower.database() != db)
        co_return;
    Copy &copy = copyOf(table);
    // Two reads of one table may end in either order: a read begun before the kept copy's never
    // replaces it.
    if (copy.read && copy.readAt > at)
        co_return;
    copy.texts = std::move(texts);
    copy.values = std::move(values);
    copy.readAt = at;
    copy.read = true;
}

// The copy of a table, read again first when a change came since it was read.
QCoro::Task<Copy> freshCopy(Table table)
{
    follow(PowerSyncManager::db());
    if (!fresh(copyOf(table), changesOf(table)))
        co_await load(table);
    // A copy: co_return would move from a reference it is given.
    Copy copy = copyOf(table);
    co_return copy;
}

} // namespace

void ProductSearchMirror::Texts::append(const QString &key, const char *text, size_t size)
{
    bytes.append(text, size);
    ends.push_back(bytes.size());
    keys << key;
    for (size_t i = 0; i < size; ++i)
        ++byteCounts[static_cast<unsigned char>(text[i])];
}

size_t ProductSearchMirror::Texts::rarestByteAt(const std::string &term) const
{
    size_t at = 0;
    for (size_t i = 1; i < term.size(); ++i)
        if (byteCounts[static_cast<unsigned char>(term[i])] < byteCounts[static_cast<unsigned char>(term[at])])
            at = i;
    return at;
}

size_t ProductSearchMirror::_readNumber(const char *&p, const char *end)
{
    size_t n = 0;
    while (p < end && *p >= '0' && *p <= '9')
        n = n * 10 + size_t(*p++ - '0');
    if (p < end)
        ++p; // the space
    return n;
}

void ProductSearchMirror::_parseEntries(const QByteArray &blob, Texts &texts, Texts *second)
{
    const char *p = blob.constData();
    const char *end = p + blob.size();
    const auto number = [&p, end] { return _readNumber(p, end); };
    while (p < end) {
        const size_t keySize = number();
        const size_t textSize = number();
        const size_t secondSize = second ? number() : 0;
        if (size_t(end - p) < keySize + textSize + secondSize)
            break;
        const QString key = QString::fromUtf8(p, qsizetype(keySize));
        p += keySize;
        texts.append(key, p, textSize);
        p += textSize;
        if (second) {
            second->append(key, p, secondSize);
            p += secondSize;
        }
    }
}

QCoro::Task<void> ProductSearchMirror::ensureRead()
{
    co_await freshCopy(Table::index);
    co_await freshCopy(Table::codes);
}

namespace {

// Where each code's product stands in the index copy, found as matches need it: kUnknown until
// looked up, kNotIndexed for a product the index does not hold. Kept for one pair of copies (held
// here, so that a pair read later can never be taken for it).
constexpr qsizetype kUnknown = -2;
constexpr qsizetype kNotIndexed = -1;

struct CodeOwners {
    std::shared_ptr<const Texts> index;
    std::shared_ptr<const Texts> codes;
    std::vector<qsizetype> at;

    void pair(const std::shared_ptr<const Texts> &newIndex, const std::shared_ptr<const Texts> &newCodes)
    {
        if (index == newIndex && codes == newCodes)
            return;
        index = newIndex;
        codes = newCodes;
        at.assign(size_t(codes->size()), kUnknown);
    }

    qsizetype ownerOf(qsizetype code)
    {
        qsizetype &owner = at[size_t(code)];
        if (owner == kUnknown)
            owner = index->places.value(codes->keys.at(code), kNotIndexed);
        return owner;
    }
};

CodeOwners &codeOwners()
{
    static CodeOwners owners;
    return owners;
}

} // namespace

QStringList ProductSearchMirror::Matches::ids() const
{
    QStringList out;
    out.reserve(qsizetype(entries.size()) + others.size());
    for (const qsizetype i : entries)
        out << index->keys.at(i);
    out << others;
    return out;
}

QCoro::Task<ProductSearchMirror::Matches> ProductSearchMirror::matches(QString foldedTerm, QString code)
{
    co_await ensureRead();
    Matches out;
    out.index = state().index.texts;
    const std::shared_ptr<const Texts> codes = state().codes.texts;
    const std::shared_ptr<const Texts> values = state().codes.values;
    if (!out.index || !codes || !values) {
        out.index = std::make_shared<const Texts>();
        co_return out; // the database went away meanwhile
    }
    const Texts &index = *out.index;
    // The index holds one entry per product: its matches are told apart by their place, and a code
    // by its product's place in the index; only products the index lacks go through a set.
    CodeOwners &owners = codeOwners();
    owners.pair(out.index, codes);
    std::vector<bool> taken(size_t(index.size()), false);
    QSet<QString> others;
    const auto takeCode = [&](qsizetype i) {
        const qsizetype owner = owners.ownerOf(i);
        if (owner >= 0) {
            if (!taken[size_t(owner)]) {
                taken[size_t(owner)] = true;
                out.entries.push_back(owner);
            }
        } else if (!others.contains(codes->keys.at(i))) {
            others.insert(codes->keys.at(i));
            out.others << codes->keys.at(i);
        }
    };
    const std::string term = foldedTerm.toStdString();
    index.forEachContaining(term, [&](qsizetype i) {
        taken[size_t(i)] = true;
        out.entries.push_back(i);
    });
    codes->forEachContaining(term, takeCode);
    const std::string exact = code.toStdString();
    for (qsizetype i = 0; !exact.empty() && i < values->size(); ++i) {
        const size_t from = values->begin(i);
        if (values->ends[size_t(i)] - from == exact.size() &&
            std::memcmp(values->bytes.data() + from, exact.data(), exact.size()) == 0)
            takeCode(i);
    }
    co_return out;
}

QCoro::Task<QStringList> ProductSearchMirror::matchingProductIds(QString foldedTerm, QString code)
{
    const Matches found = co_await matches(std::move(foldedTerm), std::move(code));
    co_return found.ids();
}

QCoro::Task<QStringList> ProductSearchMirror::productsWithLoweredCode(QString lowered, int limit)
{
    const Copy copy = co_await freshCopy(Table::productCodes);
    const std::shared_ptr<const Texts> alternatives = copy.texts;
    const std::shared_ptr<const Texts> own = copy.values;
    if (!alternatives || !own)
        co_return QStringList(); // the database went away meanwhile
    std::vector<qsizetype> found;
    const std::string quoted = '"' + lowered.toStdString() + '"';
    alternatives->forEachContaining(quoted, [&found](qsizetype i) { found.push_back(i); });
    const std::string code = lowered.toStdString();
    for (qsizetype i = 0; i < own->size(); ++i) {
        const char *text = own->bytes.data() + own->begin(i);
        const size_t size = own->ends[size_t(i)] - own->begin(i);
        const char *separator = static_cast<const char *>(std::memchr(text, 0x1F, size));
        if (!separator)
            continue;
        const size_t bar = size_t(separator - text);
        if ((bar == code.size() && std::memcmp(text, code.data(), bar) == 0) ||
            (size - bar - 1 == code.size() && std::memcmp(separator + 1, code.data(), code.size()) == 0))
            found.push_back(i);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    QStringList out;
    for (size_t k = 0; k < found.size() && out.size() < limit; ++k)
        out << alternatives->keys.at(found[k]);
    co_return out;
}

QCoro::Task<QStringList> ProductSearchMirror::firstProductsContainingLowered(QString lowered, int limit)
{
    const Copy copy = co_await freshCopy(Table::productTexts);
    const std::shared_ptr<const Texts> texts = copy.texts;
    const std::shared_ptr<const Texts> names = copy.values;
    if (!texts || !names || lowered.isEmpty())
        co_return QStringList(); // the database went away meanwhile
    std::vector<qsizetype> found;
    texts->forEachContaining(lowered.toStdString(), [&found](qsizetype i) { found.push_back(i); });
    const auto nameOf = [&names](qsizetype i) {
        const size_t from = names->begin(i);
        return std::string_view(names->bytes.data() + from, names->ends[size_t(i)] - from);
    };
    const size_t kept = std::min(found.size(), size_t(std::max(0, limit)));
    std::partial_sort(found.begin(), found.begin() + qsizetype(kept), found.end(), [&nameOf](qsizetype a, qsizetype b) {
        const int c = nameOf(a).compare(nameOf(b));
        return c != 0 ? c < 0 : a < b;
    });
    QStringList out;
    out.reserve(qsizetype(kept));
    for (size_t k = 0; k < kept; ++k)
        out << texts->keys.at(found[k]);
    co_return out;
}

void ProductSearchMirror::indexPageWritten(const QStringList &deletedIds, const QList<QStringList> &rows)
{
    State &s = state();
    // The write's own notice has been counted; any other change since the copy was read, or a
    // copy still being read, leaves it to be read again.
    if (!s.index.read || !s.index.texts || s.index.readAt + 1 != s.indexChanges)
        return;
    // Every id written is dropped first, so that taking the same rows twice changes nothing.
    QSet<QString> dropped(deletedIds.cbegin(), deletedIds.cend());
    for (const QStringList &r : rows)
        dropped.insert(r.value(0));
    const Texts &old = *s.index.texts;
    auto texts = std::make_shared<Texts>();
    texts->bytes.reserve(old.bytes.size());
    for (qsizetype i = 0; i < old.size(); ++i)
        if (!dropped.contains(old.keys.at(i)))
            texts->append(old.keys.at(i), old.bytes.data() + old.begin(i), old.ends[size_t(i)] - old.begin(i));
    for (const QStringList &r : rows) {
        const QByteArray folded = r.value(1).toUtf8();
        texts->append(r.value(0), folded.constData(), size_t(folded.size()));
    }
    s.index.texts = std::move(texts);
    s.index.readAt = s.indexChanges;
}

int ProductSearchMirror::_loadCount() { return state().loads; }

void ProductSearchMirror::resetForTests()
{
    state().forget();
    codeOwners() = CodeOwners();
    state().loads = 0;
}
