/*
 * Checks terminal PINs against salted PBKDF2 hashes and counts wrong attempts per employee. The
 * check parses the stored text, derives a key of the same length from the PIN and compares the
 * two, either directly or on a worker thread. The lockout is separate from it: a caller asks
 * remaining() before a check, then reports the outcome through recordFailure() or reset().
 */
#include "services/terminal/terminal_pin.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <openssl/evp.h>

#include <stdexcept>

bool isValidTerminalPin(const QString &pin)
{
    // The anchored pattern must cover the whole text, so "12345" and "1234 " both fail.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    return rule.match(pin).hasMatch();
}

QByteArray pbkdf2HmacSha256(int iterations, int keyLength, const QByteArray &password, const QByteArray &salt)
{
    if (iterations < 1)
        throw std::invalid_argument("iterations must be at least 1");
    if (keyLength <= 0)
        return {};
    QByteArray out(keyLength, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), keyLength, reinterpret_cast<unsigned char *>(out.data()));
    if (ok != 1)
        throw std::runtime_error("PBKDF2 derivation failed");
    return out;
}

namespace {
// Without the abort option Qt skips invalid characters, and a damaged hash would decode to
// different bytes instead of being rejected. Characters outside Latin-1 become '?', which is not
// Base64 and fails too.
std::optional<QByteArray> strictBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}
} // namespace

bool verifyTerminalPin(const QString &pin, const QString &storedHash)
{
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2_sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const std::optional<QByteArray> salt = strictBase64(parts[2]);
    const std::optional<QByteArray> expected = strictBase64(parts[3]);
    // An empty key must be refused: the derived key would be empty as well, the comparison loop
    // would not run, and any PIN would match.
    if (!salt || !expected || expected->isEmpty())
        return false;
    QByteArray derived;
    try {
        // The stored key sets the derived length, so a 32-byte key asks for 32 bytes.
        derived = pbkdf2HmacSha256(iterations, int(expected->size()), pin.toUtf8(), *salt);
    } catch (const std::exception &) {
        return false;
    }
    if (derived.size() != expected->size())
        return false;
    unsigned char diff = 0;
    // Differences are collected without leaving the loop early. One unequal pair, such as 0x41 and
    // 0x43, sets bit 0x02 in diff, and later equal bytes cannot clear it.
    for (qsizetype i = 0; i < derived.size(); ++i)
        diff |= static_cast<unsigned char>(derived[i] ^ (*expected)[i]);
    return diff == 0;
}

QCoro::Task<bool> verifyTerminalPinOffThread(QString pin, QString storedHash)
{
    QFuture<bool> future = QtConcurrent::run([pin, storedHash] { return verifyTerminalPin(pin, storedHash); });
    const bool matched = co_await future;
    co_return matched;
}

std::optional<std::chrono::milliseconds> PinLockout::remaining(const QString &employeeId, const QDateTime &now)
{
    const auto it = lockedUntil_.constFind(employeeId);
    if (it == lockedUntil_.constEnd())
        return std::nullopt;
    if (now < *it)
        return std::chrono::milliseconds(now.msecsTo(*it));
    // The failure count goes with the passed lock, so the employee starts again with all attempts.
    lockedUntil_.remove(employeeId);
    failures_.remove(employeeId);
    return std::nullopt;
}

// With maxFailures at 5, four failures return 4, 3, 2 and 1; the fifth returns 0 and locks for
// lockDuration. This method does not look at an existing lock, so callers ask remaining() first.
int PinLockout::recordFailure(const QString &employeeId, const QDateTime &now)
{
    const int count = failures_.value(employeeId, 0) + 1;
    if (count < maxFailures) {
        failures_.insert(employeeId, count);
        return maxFailures - count;
    }
    failures_.remove(employeeId);
    lockedUntil_.insert(employeeId, now.addMSecs(lockDuration.count()));
    return 0;
}

void PinLockout::reset(const QString &employeeId)
{
    failures_.remove(employeeId);
    lockedUntil_.remove(employeeId);
}
