// The demo notification feeds, dated from the day the seed is applied: ten rows for the demo
// manager (five unread, one withdrawn), a staff announcement for the cashier, and two earlier staff
// notices of the chain manager.
#include "server_state.h"

#include "crypto.h"

#include <QDateTime>

namespace standin {

namespace {

// Callers build times in local time; going through epoch seconds turns them into the same instant
// for the UTC text and drops any milliseconds.
std::string at(const QDateTime &local) { return isoUtc(local.toSecsSinceEpoch()); }

// An empty Turkish text leaves the "tr" key out altogether instead of storing an empty string.
// "ar" and "en" are always set, so a text in Turkish alone has to be built by hand, as the
// turkish_only notice does.
Json lang(const std::string &ar, const std::string &en, const std::string &tr = std::string())
{
  Json m = Json::object();
  m["ar"] = ar;
  m["en"] = en;
  if (!tr.empty())
    m["tr"] = tr;
  return m;
}

// Filled by position in the notices list, so the field order matters. The three flags at the end
// are all bool: swapping two of them would still compile but change the rows. For example, "true,
// true" on product_approved means read and without an organization, while "false, false, true" on
// withdrawn means deleted only.
struct Notice {
  // The key only feeds the row id and must be unique in the list; the type may repeat, as
  // low_stock does for the low_stock and withdrawn notices.
  std::string key, type;
  Json title, body;
  Json data;           // the envelope's "data"
  std::string created; // UTC ISO
  bool read = false;
  bool organizationFree = false;
  bool deleted = false;
};

} // namespace

// Can be called repeatedly, since an existing table is left as it is. For the same reason, a
// column added here does not reach a store that already has the table.
void ensureStaffNoticeTables(Store &store)
{
  store.exec("CREATE TABLE IF NOT EXISTS st_staff_notice_sends(id TEXT PRIMARY KEY NOT NULL, sender_id TEXT NOT NULL, "
             "title TEXT NOT NULL, body TEXT NOT NULL, recipients_count INTEGER NOT NULL, organization_names TEXT NOT NULL, "
             "sent_at TEXT NOT NULL)");
}

// The organization is taken as Json rather than a string so that a caller can pass null for a
// notice tied to no organization. Rows come out unread and not deleted; a caller wanting otherwise
// overwrites read_at or deleted_at afterwards.
Json notificationRow(const std::string &id, const std::string &userId, const Json &organizationId, const Json &envelope,
                     const std::string &createdAt)
{
  Json row = Json::object();
  row["id"] = id;
  row["type"] = envelope.value("type", std::string("announcement"));
  row["notifiable_type"] = "user";
  row["notifiable_id"] = userId;
  row["organization_id"] = organizationId;
  // The column holds the whole envelope as JSON text, so the notice's own "data" object sits one
  // level further down, inside that text.
  row["data"] = envelope.dump();
  row["read_at"] = nullptr;
  row["deleted_at"] = nullptr;
  row["created_at"] = createdAt;
  row["updated_at"] = createdAt;
  return row;
}

void addDemoNotifications(Server::State &state, const Json &section)
{
  const std::string org = section.value("organization_id", std::string());
  const std::string manager = section.value("manager_user_id", std::string());
  const std::string cashier = section.value("cashier_user_id", std::string());
  const std::string chainManager = section.value("chain_manager_user_id", std::string());
  // The clock is read once, so that all rows agree on what today is even if midnight passes while
  // they are being built.
  const QDateTime now = QDateTime::currentDateTime();
  // Lower bound for today's rows: at 00:30, a row 20 minutes old gets 00:10, but one 95 minutes
  // old would fall on yesterday at 22:55 and is raised to 00:01.
  const QDate today = now.date();
  // Today's rows stay on today's date whenever the seed is applied.
  const auto todayAt = [&](int minutesAgo) { return at(std::max(now.addSecs(-60LL * minutesAgo), QDateTime(today, QTime(0, 1)))); };
  // The hour is local: daysAgo(1, 16) is yesterday at 16:00 local time, stored as UTC.
  const auto daysAgo = [&](int days, int hour) { return at(QDateTime(today.addDays(-days), QTime(hour, 0))); };

  const std::vector<Notice> notices = {
      {"low_stock", "low_stock", lang("مخزون منخفض", "Low stock", "Düşük stok"),
       lang("٣ أصناف وصلت إلى حد إعادة الطلب", "3 items reached their reorder point", "3 ürün yeniden sipariş noktasına ulaştı"),
       Json::object(), todayAt(20)},
      {"purchase_recorded", "purchase_recorded", lang("تم تسجيل مشتريات", "Purchase recorded", "Satın alma kaydedildi"),
       lang("فاتورة شراء جديدة من المورد الأول", "A new purchase invoice from Supplier 1", "Tedarikçi 1'den yeni alış faturası"),
       Json::object(), todayAt(95)},
      {"expiring_stock", "expiring_stock", lang("أصناف قريبة الانتهاء", "Expiring stock", "Son kullanma tarihi yaklaşan stok"),
       lang("٥ دفعات تنتهي خلال ٣٠ يوماً", "5 batches expire within 30 days", "5 parti 30 gün içinde sona eriyor"),
       Json::object(), daysAgo(1, 16)},
      {"stocktaking_unapproved", "stocktaking_unapproved", lang("جرد بانتظار الاعتماد", "Stocktaking awaiting approval",
                                                                 "Onay bekleyen sayım"),
       lang("جرد المخزن الرئيسي جاهز للمراجعة", "The main storage count is ready for review", "Ana depo sayımı incelemeye hazır"),
       Json{{"deeplink", "/inventory"}}, daysAgo(1, 10)},
      {"announcement", "announcement", lang("تحديث كافيلو الجديد", "What is new in Kavelo", "Kavelo'da yenilikler"),
       lang("تحسينات على نقطة البيع.\nتقارير أسرع للمخزون.\nتنبيهات انتهاء الصلاحية.\nدعم التحويلات بين الفروع.\n"
            "واجهة أوضح للمشتريات.\nشكراً لاستخدامكم كافيلو.",
            "Point of sale improvements.\nFaster stock reports.\nExpiry alerts for every batch.\nTransfers between "
            "branches.\nA clearer purchasing screen.\nThank you for using Kavelo.",
            "Satış noktası iyileştirmeleri.\nDaha hızlı stok raporları.\nHer parti için son kullanma uyarıları.\nŞubeler "
            "arası transferler.\nDaha net bir satın alma ekranı.\nKavelo'yu kullandığınız için teşekkürler."),
       Json{{"blast_id", "blast-demo-1"}}, daysAgo(3, 11)},
      {"product_approved", "product_approved", lang("تم اعتماد المنتج", "Product approved", "Ürün onaylandı"),
       lang("تمت إضافة منتجك إلى الكتالوج", "Your product was added to the catalogue", "Ürününüz kataloğa eklendi"),
       Json::object(), daysAgo(3, 9), true, true},
      {"cashbox_shortage", "cashbox_shortage", lang("عجز في الصندوق", "Cash box shortage", "Kasa açığı"),
       lang("عجز ١٢٫٥٠ عند إغلاق الوردية", "A shortage of 12.50 at the shift close", "Vardiya kapanışında 12,50 açık"),
       Json::object(), daysAgo(10, 18), true},
      {"turkish_only", "large_expense", Json{{"tr", "Büyük gider kaydedildi"}}, Json{{"tr", "Kira ödemesi: 4.500"}},
       Json::object(), daysAgo(10, 12), true},
      {"zakat", "zakat_hawl_due", lang("حلول الحول", "Zakat year due", "Zekat yılı doldu"),
       lang("حان موعد حساب الزكاة", "It is time to calculate the zakat", "Zekat hesaplama zamanı"), Json::object(),
       daysAgo(10, 9), true},
      {"withdrawn", "low_stock", lang("تنبيه ملغى", "Withdrawn notice", "Geri çekilen bildirim"), lang("-", "-", "-"),
       Json::object(), todayAt(5), false, false, true},
  };
  for (const Notice &n : notices) {
    Json envelope = Json::object();
    envelope["type"] = n.type;
    envelope["title"] = n.title;
    envelope["body"] = n.body;
    envelope["data"] = n.data;
    // The id depends on the key alone, not on the manager or the date, so renaming a key gives the
    // notice a new id. Json() is null, whereas Json(org) stays a string even when org is empty.
    Json row = notificationRow(stableUuid("notification:demo:" + n.key), manager, n.organizationFree ? Json() : Json(org),
                               envelope, n.created);
    if (n.read)
      row["read_at"] = n.created;
    // A withdrawn notice is still written, with only its deletion time set. Its read_at stays
    // null, so a count of unread rows has to look at deleted_at too.
    if (n.deleted)
      row["deleted_at"] = n.created;
    state.backend->upsertRow("notifications", row["id"].get<std::string>(), row);
  }
  // Without a cashier id in the section this row is skipped.
  if (!cashier.empty()) {
    Json envelope = Json::object();
    envelope["type"] = "staff_announcement";
    // Title and body are plain strings here, unlike the per-language objects of the manager's
    // notices, so a reader of the envelope has to accept both forms.
    envelope["title"] = "Team meeting on Thursday";
    envelope["body"] = "Please be at the pharmacy at 9:00 for the monthly stock review.";
    envelope["data"] = Json{{"sender_name", "Demo Manager"}};
    Json row = notificationRow(stableUuid("notification:demo:cashier:staff"), cashier, org, envelope, todayAt(45));
    state.backend->upsertRow("notifications", row["id"].get<std::string>(), row);
  }
  // Runs even without a chain manager, so the table exists either way, and it has to come before
  // the inserts below.
  ensureStaffNoticeTables(*state.store);
  if (!chainManager.empty()) {
    const struct {
      const char *key, *title, *body;
      int days, recipients;
    } sends[] = {{"1", "Inventory day", "Both branches count their main storage on Saturday.", 6, 0},
                 {"2", "New opening hours", "From next week the branches open at 8:30.", 2, 0}};
    // The id is the primary key, so applying the seed again replaces these two sends with freshly
    // dated ones instead of adding more. The organization names go into their text column as a
    // JSON array.
    for (const auto &s : sends)
      state.store->exec("INSERT OR REPLACE INTO st_staff_notice_sends(id, sender_id, title, body, recipients_count, "
                        "organization_names, sent_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                        {stableUuid(std::string("staff_notice:demo:") + s.key), chainManager, s.title, s.body,
                         s.recipients, Json::array({"Kavelo Chain North", "Kavelo Chain South"}).dump(),
                         daysAgo(s.days, 10)});
  }
}

} // namespace standin
