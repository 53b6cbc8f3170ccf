#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

// The quick-sale pages of a pharmacy, stored in its organizations row as a JSON object of page
// numbers to product names. Pages 1 to 10 always exist; other integer pages are kept, never shown.
class QuickSalePages {
public:
    QuickSalePages() = delete;
    static constexpr int kPages = 10;
    static constexpr int kMaxNames = 15;
    using Pages = QMap<int, QStringList>;

    // Pages 1 to 10, empty.
    static Pages emptyPages();
    // Overlays every page of the stored text onto pages, in stored order. Empty text or a value that
    // is not an object adds nothing; JSON text inside a JSON string is decoded once more; keys that
    // are not integers and values that are not arrays are skipped. Throws std::runtime_error on
    // malformed JSON or a name that is not a string, leaving the pages overlaid before it.
    static void overlay(Pages &pages, const QString &stored);
    // Keys "1" to "10" in order, then the other pages in ascending order.
    static QString encode(const Pages &pages);
    // Appends name when the page has room and lacks it; true when it was added.
    static bool add(QStringList &page, const QString &name);

    // The stored text of the pharmacy's row (empty when none); throws on database errors.
    static QCoro::Task<QString> readStored(QString organizationId);
    // Merges the changed pages over what is stored now and writes the result.
    static QCoro::Task<void> saveChanged(QString organizationId, Pages changed);
};
