// Every test of this executable runs in a zone with daylight saving and a non-zero offset, so that
// UTC and local hours and days differ.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace {
const bool zoneSet = [] {
    qputenv("TZ", QByteArray("Europe/Berlin"));
    tzset();
    return true;
}();
}
