#pragma once

#include "models/products/code_owner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HttpClient;

// Asks the server which catalogue product holds one of a few codes, to catch products that other
// pharmacies created and that have not reached this device yet. Never fails: every error gives no
// owner, so callers keep the local checks as well.
class RemoteCodeProbe {
public:
    RemoteCodeProbe() = delete;

    static constexpr int kMinCodeLength = 3;
    static constexpr int kMaxCodes = 10;
    static constexpr int kTimeoutMs = 3000;

    // The application's online flag; none when no network controller is registered (the start-up
    // wiring installs it, tests set it).
    static std::function<std::optional<bool>()> &onlineFlag();
    // The client the probe goes through; the shared one unless a test sets another.
    static std::function<HttpClient &()> &client();

    static QCoro::Task<std::optional<CodeOwner>> ownerOf(QStringList codes);
    static QCoro::Task<bool> _isBindableHere(QString productId, QString code);
};
