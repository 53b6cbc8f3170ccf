/*
 * Repairs mistyped mail domains and makes up placeholder addresses. The repair compares the typed
 * domain with a short list of known ones by edit distance and offers the nearest within two edits.
 * Both paths share the system's mail domain, so a generated address is itself never reported as a
 * typo.
 */
#include "core/utils/email_helpers.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <vector>

QString systemMailDomain()
{
    return QStringLiteral("kavelo.app");
}

int _damerauLevenshtein(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    const int n = int(a.size()), m = int(b.size());
    // d[i][j] is the distance between the first i characters of a and the first j of b; row and
    // column 0 stand for an empty side.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, 0));
    for (int i = 0; i <= n; ++i)
        d[i][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][j] = j;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one edit: "gmial.com" is 1 away from "gmail.com",
            // not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

std::optional<QString> suggestEmailDomainFix(const std::optional<QString> &text)
{
    const QString value = text.value_or(QString()).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    const qsizetype at = value.lastIndexOf(QLatin1Char('@'));
    // There must be at least one character on each side of the last @.
    if (at < 1 || at >= value.size() - 1)
        return std::nullopt;
    const QString local = value.left(at);
    const QString domain = value.mid(at + 1).toLower();
    const QStringList known{QStringLiteral("gmail.com"),   QStringLiteral("hotmail.com"),
                            QStringLiteral("yahoo.com"),   QStringLiteral("outlook.com"),
                            QStringLiteral("icloud.com"),  QStringLiteral("live.com"),
                            systemMailDomain()};
    if (known.contains(domain))
        return std::nullopt;
    int best = -1;
    QString bestDomain;
    for (const QString &candidate : known) {
        // Each missing or extra character costs an edit, so a length gap above 2 already rules the
        // candidate out.
        if (std::abs(int(candidate.size()) - int(domain.size())) > 2)
            continue;
        const int distance = _damerauLevenshtein(domain, candidate);
        // On a tie the candidate listed first stays.
        if (best < 0 || distance < best) {
            best = distance;
            bestDomain = candidate;
        }
    }
    // best is still -1 when every candidate was skipped for its length.
    if (best == 1 || best == 2)
        return local + QLatin1Char('@') + bestDomain;
    return std::nullopt;
}

QString generateEmailFromName(const QString &name)
{
    const QString lower = name.toLower();
    QString base;
    bool pendingDot = false;
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        // Letters outside a-z act as separators, so a name written wholly in Arabic script falls
        // back to "user".
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            // The dot waits for the next kept character, so a run of separators gives one dot:
            // "Sara -- Ali!" becomes "sara.ali".
            if (pendingDot && !base.isEmpty())
                base += QLatin1Char('.');
            pendingDot = false;
            base += c;
        } else {
            pendingDot = true;
        }
    }
    // A leading run gives no dot (nothing precedes it) and a trailing run is never written.
    if (base.isEmpty())
        base = QStringLiteral("user");
    const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    return base + QLatin1Char('.') + random + QLatin1Char('@') + systemMailDomain();
}
