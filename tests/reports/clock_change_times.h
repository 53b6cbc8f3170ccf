#pragma once

// Stored local times around clock changes, for the readers that work out a day's offset once: the
// zones to read them in, and the process's zone set for the length of a check.

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <ctime>

inline const char *const kClockChangeZones[] = {"Europe/Berlin", "America/Sao_Paulo", "UTC"};

// Every 7 minutes around both changes of 2024 in Europe, then across a year by odd steps.
inline QStringList clockChangeTimes()
{
    QStringList texts;
    for (const QDateTime start : {QDateTime(QDate(2024, 3, 30), QTime(0, 0), QTimeZone::utc()),
                                  QDateTime(QDate(2024, 10, 26), QTime(0, 0), QTimeZone::utc())})
        for (int m = 0; m < 3 * 24 * 60; m += 7)
            texts << start.addSecs(m * 60).toString("yyyy-MM-ddTHH:mm:ss.zzz");
    for (qint64 s = 0; s < 366LL * 86400; s += 9001)
        texts << QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(s).toString("yyyy-MM-ddTHH:mm:ss.zzz");
    return texts;
}

// The zone of the process (TZ) for as long as it lives; the one before comes back at its end.
class ZoneScope {
public:
    ZoneScope() : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {}
    explicit ZoneScope(const char *zone) : ZoneScope() { set(zone); }
    ~ZoneScope()
    {
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    void set(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    QByteArray saved_;
    bool had_;
};
