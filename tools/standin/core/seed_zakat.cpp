// The demo chain's zakat: the north branch saved a Hijri calculation about a year ago, before the
// south branch had one (so no verdict then); its next hawl date has passed. The south branch and the
// demo pharmacy have none.
#include "server_state.h"

#include "crypto.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <memory>
#include <string>

namespace standin {

namespace {

// The same Hijri (Umm al-Qura) day one year later, as the app computes a next hawl date.
QDate nextHijriYear(const QDate &day)
{
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> c(
      icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("en@calendar=islamic-umalqura"), status));
  c->setTime(static_cast<UDate>(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch()), status);
  const int year = c->get(UCAL_EXTENDED_YEAR, status);
  const int month = c->get(UCAL_MONTH, status);
  const int date = c->get(UCAL_DATE, status);
  c->clear();
  c->set(UCAL_EXTENDED_YEAR, year + 1);
  c->set(UCAL_MONTH, month);
  c->set(UCAL_DATE, 1);
  const int days = c->getActualMaximum(UCAL_DATE, status);
  c->set(UCAL_DATE, std::min(date, days));
  const UDate ms = c->getTime(status);
  if (U_FAILURE(status))
    return day.addDays(354);
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc()).date();
}

} // namespace

void addDemoZakat(Json &tables, const QDate &today)
{
  const std::string north = stableUuid("organization:chain:north");
  const QDate hawl = today.addDays(-365);
  const std::string savedAt = hawl.toString(Qt::ISODate).toStdString() + "T10:30:00.000";
  Json lines = Json::object();
  lines["stock_at_public_price"] = 41250.0;
  lines["unpriced_count"] = 0;
  lines["expired_count"] = 0;
  lines["expired_value"] = 0.0;
  lines["expired_counted"] = nullptr;
  lines["stagnant_stock"] = 1500.0;
  lines["cash"] = 6800.0;
  lines["bank"] = 12400.0;
  lines["collectible_debts"] = 2300.0;
  lines["ticked_customer_ids"] = Json::array();
  lines["unticked_customer_ids"] = Json::array();
  lines["uncollectible_received"] = nullptr;
  lines["supplier_dues"] = 9600.0;
  lines["supplier_debits"] = 0.0;
  lines["outside_wealth"] = nullptr;
  Json row = Json::object();
  row["id"] = stableUuid("zakat_calculation:chain:north:last_year");
  row["organization_id"] = north;
  row["created_by"] = stableUuid("user:chain-manager");
  row["calendar"] = "hijri";
  row["hawl_date"] = hawl.toString(Qt::ISODate).toStdString();
  row["next_hawl_date"] = nextHijriYear(hawl).toString(Qt::ISODate).toStdString();
  row["lines"] = lines.dump();
  row["branch_amount"] = 41250.0 - 1500.0 + 6800.0 + 12400.0 + 2300.0 - 9600.0;
  // saved before the south branch had a calculation: no verdict
  row["gold_price"] = nullptr;
  row["nisab"] = nullptr;
  row["owner_total"] = nullptr;
  row["zakat_amount"] = nullptr;
  row["partner_split"] = nullptr;
  row["expense_id"] = nullptr;
  row["created_at"] = savedAt;
  row["updated_at"] = savedAt;
  if (!tables["zakat_calculations"].is_array())
    tables["zakat_calculations"] = Json::array();
  tables["zakat_calculations"].push_back(row);
}

} // namespace standin
