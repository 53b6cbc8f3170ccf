/*
 * One macro list feeds both the enum below and the switch in cacheKeyName, so a key added to the
 * list gets its member and its stored name together. X is a macro the user supplies, and it is
 * applied once to each name. X(theme), for example, becomes the enumerator theme here and a case
 * returning the text "theme" there.
 */
#pragma once

#include <QString>

// The keys of the main settings container. The key of each member is exactly its own name.
#define KAVELO_CACHE_KEYS(X)                                                                                 \
    X(adsHome)                                                                                               \
    X(lang)                                                                                                  \
    X(loggedIn)                                                                                              \
    X(onBoardingOpened)                                                                                      \
    X(organizationId)                                                                                        \
    X(powerSyncEndpoint)                                                                                     \
    X(powerSyncToken)                                                                                        \
    X(preservedQueueOwnerId)                                                                                 \
    X(purchaseDrafts)                                                                                        \
    X(purchaseReturnDrafts)                                                                                  \
    X(purchaseTabCount)                                                                                      \
    X(purchaseReturnTabCount)                                                                                \
    X(releaseCheck)                                                                                          \
    X(rememberMe)                                                                                            \
    X(selectedRole)                                                                                          \
    X(subscribedTopics)                                                                                      \
    X(theme)                                                                                                 \
    X(token)                                                                                                 \
    X(user)                                                                                                  \
    X(userEmail)                                                                                             \
    X(userId)                                                                                                \
    X(userName)

// Renaming a member also changes the key in the settings file, so a value saved under the old name
// is no longer found. Some names are repeated elsewhere as plain text and must change together:
// token and powerSyncToken in AppStorage::protectedKeys, which keeps them out of the file, and
// powerSyncEndpoint in EnvConfig::powerSyncUrl. The order of members does not matter to storage,
// because the name is stored and not the number.
enum class CacheKeys {
// Adds the comma after each name; undefined again right after use so that it does not leak into
// files including this header.
#define KAVELO_CACHE_KEY_MEMBER(name) name,
    KAVELO_CACHE_KEYS(KAVELO_CACHE_KEY_MEMBER)
#undef KAVELO_CACHE_KEY_MEMBER
};

// The stored key of a member: its name.
QString cacheKeyName(CacheKeys key);
