#pragma once

#include "models/pos/invoice_tab_data.h"

#include <QList>
#include <QString>

#include <optional>

// The stored invoice tabs of the point-of-sale screen, one draft per pharmacy for sales and one for
// returns, and the number of tab buttons, in the settings store. Every operation does nothing (reads
// give none) for an empty pharmacy id.
class PosDraftService {
public:
    PosDraftService() = delete;

    static QString _key(bool isRefund, const QString &organizationId);
    static QString _tabCountKey(bool isRefund, const QString &organizationId);
    static QString _legacyKey(bool isRefund);

    static void saveDraft(bool isRefund, const QString &organizationId, int selectedTabIndex,
                          const QList<InvoiceTabData> &tabs);
    // The draft, filled up to twenty tabs with the index clamped; none when nothing usable is stored.
    // An unreadable document is reported, removed and read as none.
    static std::optional<PosDraftData> loadDraft(bool isRefund, const QString &organizationId);
    // Empties the tab at the index (when it lies within the list), then saves the whole draft.
    static void clearTab(bool isRefund, const QString &organizationId, int selectedTabIndex, int tabIndex,
                         QList<InvoiceTabData> &tabs);
    // Removes the pharmacy's sale or return draft; the tab count stays.
    static void clearAll(bool isRefund, const QString &organizationId);
    static std::optional<int> loadTabCount(bool isRefund, const QString &organizationId);
    static void saveTabCount(int count, bool isRefund, const QString &organizationId);
    static void _discardLegacyDraft(bool isRefund);

    // The whole document as stored (JSON text).
    static std::string encode(int selectedTabIndex, const QList<InvoiceTabData> &tabs);
};
