#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// An in-memory copy of the folded texts of product_search_index and of the live product codes
// (product_identifiers), matched by byte searches over contiguous text instead of stepping every row
// in SQLite. Kept in step with the two tables by the database's notices of committed changes: a
// change of either table makes its copy stale, and the next match reads that table again. One copy
// per open database (another database object, or the same one reopened, starts afresh). Static
// state, on the UI thread.
class ProductSearchMirror {
public:
    ProductSearchMirror() = delete;

    // The products that
    //   SELECT id FROM product_search_index WHERE ks_contains(folded, foldedTerm)
    //   UNION SELECT product_id FROM product_identifiers WHERE deleted_at IS NULL
    //         AND (ks_contains_lower(value, foldedTerm) OR value = code)
    // gives, in no particular order; the term is not empty.
    static QCoro::Task<QStringList> matchingProductIds(QString foldedTerm, QString code);
    // Reads what matchingProductIds needs of the tables changed since the last read.
    static QCoro::Task<void> ensureRead();

    // The first `limit` live products, in the catalogue's row order, that
    //   SELECT id FROM products WHERE deleted_at IS NULL AND (instr(lower(alternative_barcodes), '"' || lowered || '"') > 0
    //     OR lower(bar_code) = lowered OR lower(qr_code) = lowered)
    // gives, from a copy of the products' lowered codes kept in step with products (a change reads
    // it again); the code is not empty.
    static QCoro::Task<QStringList> productsWithLoweredCode(QString lowered, int limit);

    // The first `limit` live products that
    //   SELECT id FROM products WHERE deleted_at IS NULL AND (lower(name) LIKE '%' || lowered || '%'
    //     OR lower(COALESCE(bar_code, '')) LIKE … OR lower(COALESCE(qr_code, '')) LIKE …
    //     OR instr(lower(COALESCE(alternative_barcodes, '')), lowered) > 0) ORDER BY name
    // gives (the term taken literally, as escaped for LIKE), names without one first, equal names in
    // the catalogue's row order; from a copy of the products' lowered texts kept in step with products.
    // The term is not empty and holds no unit separator (U+001F).
    static QCoro::Task<QStringList> firstProductsContainingLowered(QString lowered, int limit);

    // The index rows one write of ProductSearchIndexService put in (ids deleted, then rows of id,
    // folded text, update time inserted), called once it has committed: a copy that was up to date
    // before that write takes them in place of reading the table again.
    static void indexPageWritten(const QStringList &deletedIds, const QList<QStringList> &rows);

    // Texts one after another, each with its key: entry i is bytes[ends[i-1], ends[i]).
    struct Texts {
        std::string bytes;
        std::vector<size_t> ends;
        QStringList keys;
        std::array<size_t, 256> byteCounts{}; // how often each byte value stands in `bytes`
        QHash<QString, qsizetype> places;     // of the index's copy: each key's entry
        void append(const QString &key, const char *text, size_t size);
        qsizetype size() const { return keys.size(); }
        size_t begin(qsizetype i) const { return i == 0 ? 0 : ends[size_t(i - 1)]; }
        // The place in the term (not empty) of its byte that stands least often in these texts.
        size_t rarestByteAt(const std::string &term) const;
        // Calls found(i) once for each entry that contains the term (not empty), in order.
        template <typename Found>
        void forEachContaining(const std::string &term, Found found) const;
    };

    // What matchingProductIds gives: the places, in the copy of the index it was matched in (kept
    // here), of the products found there (once each), and the ids of the products the index lacks.
    struct Matches {
        std::shared_ptr<const Texts> index;
        std::vector<qsizetype> entries;
        QStringList others;
        QStringList ids() const;
    };
    static QCoro::Task<Matches> matches(QString foldedTerm, QString code);

    // Reads the blob of entries "<key bytes> <text bytes>[ <second text bytes>] <key><text>[<second
    // text>]" the load queries give; with a second text (the codes' own value beside their lowered
    // one), it goes into `second` under the same keys.
    static void _parseEntries(const QByteArray &blob, Texts &texts, Texts *second = nullptr);
    // The decimal number at p in such a blob, p moved past it and the space after it.
    static size_t _readNumber(const char *&p, const char *end);
    static int _loadCount();
    static void resetForTests();
};

template <typename Found>
void ProductSearchMirror::Texts::forEachContaining(const std::string &term, Found found) const
{
    const char *base = bytes.data();
    const size_t size = bytes.size();
    const size_t length = term.size();
    // The scan looks for the term's rarest byte, which memchr finds many times faster than memmem
    // finds the term (a search of two letters meets them in most texts), and compares the term around
    // each one found.
    const size_t rareAt = rarestByteAt(term);
    const char rare = term[rareAt];
    const size_t after = length - rareAt; // the rare byte and the term's bytes after it
    size_t from = 0;
    // The entry `from` is in, or one before it: hits come in order, and where a term is in most
    // texts the next hit is a few entries on.
    auto entry = ends.begin();
    while (from + length <= size) {
        // The first place at or after `from` where the term stands.
        size_t at = size;
        for (size_t scan = from + rareAt; scan + after <= size;) {
            const char *r = static_cast<const char *>(std::memchr(base + scan, rare, size - after + 1 - scan));
            if (!r)
                break;
            if (std::memcmp(r - rareAt, term.data(), length) == 0) {
                at = size_t(r - base) - rareAt;
                break;
            }
            scan = size_t(r - base) + 1;
        }
        if (at == size)
            return;
        // The entry the hit begins in; a hit that runs past its end spans two texts.
        for (int step = 0; step < 8 && entry != ends.end() && *entry <= at; ++step)
            ++entry;
        if (entry != ends.end() && *entry <= at)
            entry = std::upper_bound(entry, ends.end(), at);
        const qsizetype i = qsizetype(entry - ends.begin());
        if (at + length <= *entry) {
            found(i);
            from = *entry;
        } else {
            from = at + 1;
        }
    }
}
