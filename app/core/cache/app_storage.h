#pragma once

#include "core/cache/storage_box.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Names and opens the settings containers. The main container is "kavelo_" followed by the flavour;
// its protected keys (the tokens) live in the credential store, or, where that is unavailable, in an
// owner-only file beside the database key's fallback file; never in the settings file.
class AppStorage {
public:
    // The store's own container, used where no flavour is known.
    static inline const QString kDefaultBoxName = QStringLiteral("kavelo_store");

    // Sets the main container's name, opens it (moving tokens of an older file into the credential
    // store) and loads the protected keys from the credential store before it completes.
    static QCoro::Task<void> init(QString flavour);

    static QString boxName();
    static StorageBox box();
    static StorageBox defaultBox();
    static QString scopedBoxName(const QString &base);

    static const QStringList &protectedKeys();
    // The owner-only file of the protected keys the credential store could not take.
    static QString secretFallbackPath();

    // Completes once every credential-store write started so far has finished (tests, quit).
    static QCoro::Task<void> secretsSettled();

    // Forgets the main container's name and all open containers (tests simulate a restart).
    static void resetForTests();
};
