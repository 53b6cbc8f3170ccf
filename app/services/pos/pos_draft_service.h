#pragma once

#include <QString>

// The stored invoice tabs of the point-of-sale screen, one draft per pharmacy for sales and one for
// returns, in the settings store.
class PosDraftService {
public:
    static QString _key(bool isRefund, const QString &organizationId);
    // Removes the pharmacy's sale or return draft; nothing for an empty id.
    static void clearAll(bool isRefund, const QString &organizationId);
};
