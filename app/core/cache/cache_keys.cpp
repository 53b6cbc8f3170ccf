/*
 * Expands the key list into one case per member, returning its spelling; a value outside the list
 * gives a null string.
 */
#include "core/cache/cache_keys.h"

QString cacheKeyName(CacheKeys key)
{
    switch (key) {
#define KAVELO_CACHE_KEY_CASE(name)                                                                          \
    case CacheKeys::name:                                                                                    \
        return QStringLiteral(#name);
        KAVELO_CACHE_KEYS(KAVELO_CACHE_KEY_CASE)
#undef KAVELO_CACHE_KEY_CASE
    }
    return QString();
}
