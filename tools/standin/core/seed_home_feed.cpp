// The home feed of the landing page (questionnaires, tips, latest offers and products, jobs and
// doctors) in Arabic and English, with dates counted from the seed day, and the questionnaire votes
// of each pharmacy.
#include "server_state.h"

#include "bucket_rules.h"
#include "crypto.h"

#include <QDate>

namespace standin {

namespace {

using httplib::Request;
using httplib::Response;

// Serves the landing page feed and takes one vote per pharmacy on each questionnaire. The content
// is fixed in code; the store holds just the seed day and the votes. seedHomeFeed saves the day,
// and feed turns it into start and end dates and picks the texts for the request's language. The
// vote route finds a questionnaire and its option by recomputing their ids, then inserts a row
// that the next feed for that pharmacy reports. Both routes hold the store's mutex while they use
// it and create the votes table if it is absent.
struct Text {
  const char *ar;
  const char *en;
  const char *tr = nullptr; // none: the English text
};

// The order is also the option's identity, since its id is built from it. Changing the number of
// an option makes votes already stored point to an id that no longer exists.
struct Option {
  int order;
  Text content;
};

// The key goes into the ids of the questionnaire and its options, so keep it stable and unique.
// endsInDays counts from the seed day and may be negative; baseVotes is the total shown before the
// pharmacy's own vote.
struct Questionnaire {
  const char *key;
  Text question;
  bool active;
  int endsInDays;
  long long baseVotes;
  std::vector<Option> options;
};

// The English question of the first one has 100 characters.
const std::vector<Questionnaire> &questionnaires()
{
  // Built once and kept for the life of the program, which lets the vote handler hold a pointer to
  // an entry. Some options are listed out of order on purpose of their order field: the feed sends
  // them as listed and a reader has to sort.
  static const std::vector<Questionnaire> list = {
      {"delivery",
       {"كيف تفضّل أن تصلك طلبيات المستودعات: دفعة واحدة صباحًا، أو على دفعات خلال اليوم، أو حسب الطلب؟",
        "How do you prefer to receive warehouse orders: one morning delivery, several a day or on demand now?",
        "Depo siparişlerini nasıl almayı tercih edersiniz: sabah tek teslimat, gün içinde birkaç kez veya talep üzerine?"},
       true,
       10,
       12,
       {{3, {"حسب الطلب", "On demand", "Talep üzerine"}},
        {1, {"دفعة واحدة صباحًا", "One morning delivery", "Sabah tek teslimat"}},
        {2, {"على دفعات", "Several a day", "Gün içinde birkaç kez"}}}},
      {"reports",
       {"أي تقرير تستخدمه أكثر؟", "Which report do you use most?", "En çok hangi raporu kullanıyorsunuz?"},
       true,
       21,
       30,
       {{3, {"المخزون", "Stock", "Stok"}},
        {1, {"المبيعات", "Sales", "Satışlar"}},
        {2, {"الأرباح", "Profit", "Kâr"}},
        {4, {"الصلاحية", "Expiry", "Son kullanma"}}}},
      {"closed",
       {"هل تستخدم الطباعة الحرارية؟", "Do you use thermal printing?", "Termal yazdırma kullanıyor musunuz?"},
       false,
       -5,
       41,
       {{1, {"نعم", "Yes", "Evet"}}, {2, {"لا", "No", "Hayır"}}}},
  };
  return list;
}

// The text in the request's language: "ar", "tr" (the English one where a text has no Turkish) or "en".
std::string pick(const Text &t, const std::string &language)
{
  if (language == "ar")
    return t.ar;
  // The null test matters because tr is optional: the job texts leave it out and fall through to
  // English.
  if (language == "tr" && t.tr)
    return t.tr;
  return t.en;
}

// A negative offset gives a day before the start. The result is a plain ISO date such as
// 2026-03-01, to which callers add a time where they need one.
std::string day(const QDate &from, int offset) { return from.addDays(offset).toString(Qt::ISODate).toStdString(); }

std::string questionnaireId(const Questionnaire &q) { return stableUuid(std::string("questionnaire:") + q.key); }
std::string optionId(const Questionnaire &q, int order)
{
  return stableUuid(std::string("questionnaire_option:") + q.key + ":" + std::to_string(order));
}

void ensureVotes(Store &store)
{
  // The primary key is the pair of questionnaire and pharmacy, so members of one pharmacy share a
  // single vote. The statement does nothing when the table exists, so it can run on each request.
  store.exec("CREATE TABLE IF NOT EXISTS st_questionnaire_votes(questionnaire_id TEXT NOT NULL, organization_id TEXT NOT "
             "NULL, option_id TEXT NOT NULL, voted_at TEXT NOT NULL, PRIMARY KEY(questionnaire_id, organization_id))");
}

// Falls back to today when the saved day is absent, not text or not a valid date. In that case the
// feed's dates move forward with the calendar instead of staying fixed.
QDate seedDay(Store &store)
{
  Json row = store.queryOne("SELECT value FROM st_meta WHERE key = 'home_feed_seed_day'");
  if (!row.is_null() && row["value"].is_string()) {
    const QDate d = QDate::fromString(QString::fromStdString(row["value"].get<std::string>()), Qt::ISODate);
    if (d.isValid())
      return d;
  }
  return QDate::currentDate();
}

// The feed of a pharmacy (none: no pharmacy, nothing voted) in the request's language.
Json feed(Store &store, const std::string &org, const std::string &language, const std::string &host)
{
  // Used for the texts below that exist in two languages only. A Turkish request gets Turkish
  // questionnaires but English tips, offers, products, jobs and doctors.
  const bool arabic = language == "ar";
  const QDate seeded = seedDay(store);
  const std::string media = host + "/media/";
  Json data = Json::object();

  Json qs = Json::array();
  for (const Questionnaire &q : questionnaires()) {
    const std::string id = questionnaireId(q);
    // Without a pharmacy the query is skipped and the vote is null, the same value as for a
    // pharmacy that has not voted.
    Json vote = org.empty() ? Json(nullptr)
                            : store.queryOne("SELECT option_id FROM st_questionnaire_votes WHERE questionnaire_id = ? AND "
                                             "organization_id = ?",
                                             {id, org});
    Json item = Json::object();
    item["id"] = id;
    item["question"] = pick(q.question, language);
    // Carries the active flag alone. Whether the last day has passed has to be read from end_date;
    // the vote route checks both.
    item["status"] = q.active;
    item["has_voted"] = !vote.is_null();
    item["voted_option_id"] = vote.is_null() ? Json(nullptr) : vote["option_id"];
    // Adds the asking pharmacy's own vote to the fixed base, so "delivery" shows 12 before voting
    // and 13 after. Votes of other pharmacies are not counted in.
    item["total_votes"] = q.baseVotes + (vote.is_null() ? 0 : 1);
    item["start_date"] = day(seeded, -3);
    item["end_date"] = day(seeded, q.endsInDays);
    item["created_at"] = day(seeded, -3) + "T08:00:00Z";
    Json options = Json::array();
    for (const Option &o : q.options)
      options.push_back({{"id", optionId(q, o.order)}, {"content", pick(o.content, language)}, {"order", o.order}});
    item["options"] = options;
    qs.push_back(item);
  }
  data["questionnaires"] = qs;

  // One complete tip, one whose description is only spaces and one that is switched off, so a
  // reader of the feed meets each case.
  data["tips"] = Json::array({
      {{"id", 1}, {"description", arabic ? "احفظ الأدوية الحساسة للحرارة بين 2 و8 درجات، وسجّل حرارة الثلاجة مرتين يوميًا."
                                         : "Keep heat-sensitive medicines between 2 and 8 °C and log the fridge temperature twice a day."},
       {"reference", arabic ? "دليل التخزين الدوائي" : "Medicines storage guide"},
       {"link", "https://www.who.int/"}, {"status", true}},
      {{"id", 2}, {"description", "   "}, {"reference", ""}, {"link", ""}, {"status", true}},
      {{"id", 3}, {"description", arabic ? "نصيحة قديمة" : "An old tip"}, {"reference", ""}, {"link", ""}, {"status", false}},
  });

  // The last entry is empty and stands for no picture. It is tested before the media address is
  // put in front, otherwise the result would be a link to the bare folder.
  const std::vector<std::string> pictures = {"feed-wide.png", "feed-banner.png", "feed-tall.png", "feed-square.png",
                                             "feed-missing.png", ""};
  Json offers = Json::array();
  // Seven offers over six pictures: the sixth has none and the seventh wraps round to the first
  // picture, but is inactive. Each offer runs 30 days, starting one day earlier than the one
  // before.
  for (int i = 0; i < 7; ++i) {
    const bool active = i < 6;
    Json o = Json::object();
    o["id"] = i + 1;
    o["title"] = arabic ? "عرض المستودع " + std::to_string(i + 1) : "Warehouse offer " + std::to_string(i + 1);
    o["image"] = pictures[i % pictures.size()].empty() ? "" : media + pictures[i % pictures.size()];
    o["file"] = i == 0 ? media + "feed-square.png" : "";
    o["url"] = i == 0 ? "https://example.com/offer" : "";
    o["start_date"] = day(seeded, -i);
    o["end_date"] = day(seeded, 30 - i);
    o["status"] = active;
    offers.push_back(o);
  }
  data["offers"] = offers;

  // Indexed directly by the product loop, so it needs at least seven entries. The values are text,
  // one of them empty and one with spaces around the number.
  const std::vector<std::string> costs = {"25", " 40 ", "", "15", "60", "10", "5"};
  Json products = Json::array();
  for (int i = 0; i < 7; ++i) {
    Json p = Json::object();
    p["id"] = 100 + i;
    p["title"] = arabic ? "منتج جديد " + std::to_string(i + 1) : "New product " + std::to_string(i + 1);
    // Shifted by one against the offers, so the first product shows the second picture and the
    // fifth product has none.
    p["image"] = pictures[(i + 1) % pictures.size()].empty() ? "" : media + pictures[(i + 1) % pictures.size()];
    p["file"] = "";
    p["publish_date"] = day(seeded, -i);
    // The first two products get 1 and 0; the others get 7 + i, from 9 for the third to 13 for the
    // seventh.
    p["publish_duration"] = i == 0 ? 1 : i == 1 ? 0 : 7 + i;
    p["publish_cost"] = costs[i];
    p["link"] = i == 0 ? "https://example.com/product" : "";
    p["status"] = i < 6;
    p["created_at"] = day(seeded, -i) + "T09:00:00Z";
    products.push_back(p);
  }
  data["latest_products"] = products;

  struct JobText {
    Text title, company, location;
    const char *image;
    bool active;
  };
  const std::vector<JobText> jobs = {
      {{"صيدلاني مناوب", "Shift pharmacist"}, {"صيدلية الشفاء", "Al Shifa Pharmacy"}, {"عمّان", "Amman"}, "feed-square.png", true},
      {{"مساعد صيدلي", "Pharmacy assistant"}, {"صيدليات النور", "Al Nour Pharmacies"}, {"إربد", "Irbid"}, "", true},
      {{"مندوب مبيعات أدوية", "Medical sales representative"}, {"شركة دار الدواء", "Dar Al Dawa"}, {"", ""}, "feed-wide.png", true},
      {{"أمين مستودع", "Warehouse keeper"}, {"مستودع الحياة", "Al Hayat Warehouse"}, {"الزرقاء", "Zarqa"}, "feed-missing.png", true},
      {{"وظيفة منتهية", "Closed position"}, {"صيدلية قديمة", "Old pharmacy"}, {"عمّان", "Amman"}, "", false},
  };
  Json ads = Json::array();
  for (size_t i = 0; i < jobs.size(); ++i) {
    const JobText &j = jobs[i];
    Json a = Json::object();
    a["id"] = 200 + int(i);
    a["user_id"] = 1;
    a["title"] = pick(j.title, language);
    a["description"] = arabic ? "دوام كامل مع تأمين صحي." : "Full time with health insurance.";
    // Sent in two forms: jobs at even positions carry the list as JSON text, the others as a real
    // array. A reader has to accept both.
    const Json requirements = Json::array({{{"requirement", arabic ? "شهادة صيدلة" : "Pharmacy degree"}},
                                           {{"requirement", arabic ? "خبرة سنتين" : "Two years of experience"}}});
    // The server sends the list as JSON text.
    a["requirements"] = i % 2 == 0 ? Json(requirements.dump()) : requirements;
    a["company_name"] = pick(j.company, language);
    a["location"] = pick(j.location, language);
    a["salary_range"] = i == 0 ? "600 - 800" : i == 2 ? "900 - 1200" : "";
    a["image"] = std::string(j.image).empty() ? "" : media + j.image;
    a["application_url"] = "";
    // The second job has a time after its date, while the others have the date alone.
    a["start_date"] = i == 1 ? day(seeded, -2) + " 09:30:00" : day(seeded, -2);
    a["end_date"] = day(seeded, 28);
    a["status"] = j.active;
    ads.push_back(a);
  }
  data["ads"] = ads;

  // work_locations comes in three forms here: JSON text holding a list, an empty array and an
  // empty string. The last doctor is inactive.
  const Json doctors = Json::array({
      {{"id", 300}, {"name", arabic ? "د. ليلى حداد" : "Dr. Layla Haddad"}, {"specialty", arabic ? "طب الأطفال" : "Paediatrics"},
       {"bio", arabic ? "استشارية طب أطفال.\nخبرة تزيد على خمس عشرة سنة.\nتستقبل المواعيد مساءً."
                      : "Consultant paediatrician.\nMore than fifteen years of experience.\nEvening appointments."},
       {"image", media + "feed-square.png"},
       {"work_locations", Json(Json::array({{{"location", arabic ? "عيادة وسط البلد" : "Downtown clinic"}},
                                            {{"location", arabic ? "مستشفى الأمل" : "Al Amal Hospital"}}})).dump()},
       {"phone1", "+966 50 123 4567"}, {"phone2", "(050) 765-4321"}, {"email", "layla@example.com"}, {"status", true}},
      {{"id", 301}, {"name", arabic ? "د. سامر خليل" : "Dr. Samer Khalil"}, {"specialty", arabic ? "الباطنية" : "Internal medicine"},
       {"bio", ""}, {"image", ""}, {"work_locations", Json::array()}, {"phone1", ""}, {"phone2", ""},
       {"email", "samer@example.com"}, {"status", true}},
      {{"id", 302}, {"name", arabic ? "د. رنا يوسف" : "Dr. Rana Youssef"}, {"specialty", ""}, {"bio", ""},
       {"image", media + "feed-missing.png"}, {"work_locations", ""}, {"phone1", "+962 79 555 0101"}, {"phone2", ""}, {"email", ""},
       {"status", true}},
      {{"id", 303}, {"name", arabic ? "د. طبيب سابق" : "Dr. Former"}, {"specialty", arabic ? "العظام" : "Orthopaedics"}, {"bio", ""},
       {"image", ""}, {"work_locations", Json::array()}, {"phone1", ""}, {"phone2", ""}, {"email", ""}, {"status", false}},
  });
  data["doctors"] = doctors;
  return data;
}

// Returns the option id as text. A missing or null field gives an empty string, and a value that
// is not a string gives its JSON text, so 3 becomes "3". Neither matches an option id, so the vote
// route answers 422.
std::string optionOf(const Json &body)
{
  auto it = body.find("questionnaire_option_id");
  if (it == body.end() || it->is_null())
    return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

// Seeding again replaces the saved day, which moves the feed's dates, and keeps the votes. The
// parameter hides the helper function of the same name.
void seedHomeFeed(Server::State &state, const QDate &day)
{
  ensureVotes(*state.store);
  state.store->exec("INSERT OR REPLACE INTO st_meta(key, value) VALUES ('home_feed_seed_day', ?)",
                    {day.toString(Qt::ISODate).toStdString()});
}

// The handlers keep a pointer to state, so state must outlive the server that runs them.
void installHomeFeedRoutes(Server::State &state)
{
  auto &s = state.rest;
  Server::State *st = &state;
  const std::string prefix = state.options.restPrefix;

  s.Get(prefix + "/v1/home", [st](const Request &req, Response &res) {
    // On failure the handler leaves at once and adds nothing, so the reply is whatever
    // authenticate left in res.
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    const std::string org = req.get_param_value("organization_id");
    std::lock_guard lock(st->store->mutex());
    ensureVotes(*st->store);
    // An empty organization is allowed here and gives the feed with no votes; the vote route
    // refuses it. Here the id comes from the query string, there from a header.
    if (!org.empty() && !isMemberOf(*st->store, *userId, org)) {
      sendJson(res, 403, messageBody("You are not a member of this pharmacy."));
      return;
    }
    // "lang" is "ar" or "en"; a client in Turkish says so in "Accept-Language", as for the messages.
    const std::string lang = req.get_header_value("lang");
    // An explicit "ar" wins. Any other value, "en" included, gives Turkish when the answer
    // language is "tr", and English otherwise.
    const std::string language = lang == "ar" ? "ar" : answerLanguageCode() == "tr" ? "tr" : "en";
    Json answer = Json::object();
    // Picture links are built from the Host header, so they point to the address by which the
    // client reached the server.
    answer["data"] = feed(*st->store, org, language, "http://" + req.get_header_value("Host"));
    sendJson(res, 200, answer);
  });

  s.Post(prefix + "/v1/questionnaires/([A-Za-z0-9-]+)/vote", [st](const Request &req, Response &res) {
    auto userId = authenticate(*st, req, res);
    if (!userId)
      return;
    auto body = jsonBody(req, res);
    if (!body)
      return;
    const std::string org = req.get_header_value("organization_id");
    std::lock_guard lock(st->store->mutex());
    ensureVotes(*st->store);
    if (org.empty() || !isMemberOf(*st->store, *userId, org)) {
      sendJson(res, 403, messageBody("You are not a member of this pharmacy."));
      return;
    }
    const std::string id = req.matches[1].str();
    // Stays null for an unknown id, which gives the 404. The pointer refers to the static list, so
    // it remains valid after the loop.
    const Questionnaire *found = nullptr;
    for (const Questionnaire &q : questionnaires())
      if (questionnaireId(q) == id)
        found = &q;
    if (!found) {
      sendJson(res, 404, messageBody("Questionnaire not found."));
      return;
    }
    // The last day itself is still open: seeded on 1 March with 10 days, voting works through 11
    // March and is refused from 12 March. An inactive questionnaire is refused whatever its date.
    if (!found->active || seedDay(*st->store).addDays(found->endsInDays) < QDate::currentDate()) {
      sendJson(res, 422, messageBody("This questionnaire is closed."));
      return;
    }
    const std::string option = optionOf(*body);
    // Compares only with this questionnaire's options. Their ids include its key, so an option of
    // another questionnaire is refused even when its order number is the same.
    bool belongs = false;
    for (const Option &o : found->options)
      belongs = belongs || optionId(*found, o.order) == option;
    if (!belongs) {
      sendJson(res, 422, messageBody("This option does not belong to the questionnaire."));
      return;
    }
    // The check and the insert run under one lock, so two simultaneous requests to this route
    // cannot both find no vote. Without the check a second vote would reach the insert and break
    // the primary key instead of getting a 422.
    if (!st->store->queryOne("SELECT option_id FROM st_questionnaire_votes WHERE questionnaire_id = ? AND organization_id = ?",
                             {id, org})
             .is_null()) {
      sendJson(res, 422, messageBody("You have already voted."));
      return;
    }
    st->store->exec("INSERT INTO st_questionnaire_votes(questionnaire_id, organization_id, option_id, voted_at) VALUES (?, ?, ?, ?)",
                    {id, org, option, isoUtc(nowSeconds())});
    sendJson(res, 200, messageBody("Thanks for voting."));
  });
}

} // namespace standin
