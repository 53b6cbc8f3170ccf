#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

// A terminal PIN is exactly four ASCII digits.
bool isValidTerminalPin(const QString &pin);

// PBKDF2 with HMAC-SHA-256; throws std::invalid_argument naming "iterations" when the count is below 1.
QByteArray pbkdf2HmacSha256(int iterations, int keyLength, const QByteArray &password, const QByteArray &salt);

// Checks a PIN against a stored "pbkdf2_sha256$<iterations>$<salt b64>$<key b64>" text. A malformed
// text is a mismatch; the key comparison takes the same time wherever the keys differ.
bool verifyTerminalPin(const QString &pin, const QString &storedHash);

// The same check on a short-lived worker thread, so that the derivation never blocks the UI.
QCoro::Task<bool> verifyTerminalPinOffThread(QString pin, QString storedHash);

// Wrong PIN attempts per employee, in memory only.
class PinLockout {
public:
    int maxFailures = 5;
    std::chrono::milliseconds lockDuration = std::chrono::seconds(60);

    // Time left of the employee's lock, or nothing when not locked (a passed lock is forgotten).
    std::optional<std::chrono::milliseconds> remaining(const QString &employeeId, const QDateTime &now);
    // Attempts left before a lock; 0 when this failure locks.
    int recordFailure(const QString &employeeId, const QDateTime &now);
    void reset(const QString &employeeId);

private:
    QHash<QString, int> failures_;
    QHash<QString, QDateTime> lockedUntil_;
};
