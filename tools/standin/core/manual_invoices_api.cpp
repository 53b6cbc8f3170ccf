// The manual invoices of a pharmacy and its stamp and signature images. Both live on the server only;
// every call needs a signed-in user who is the manager of the pharmacy named in the path.
#include "server_state.h"

#include "bucket_rules.h"
#include "crypto.h"

#include <QDate>

#include <fstream>

namespace standin {

namespace {

using httplib::Request;
using httplib::Response;

// The list route uses this both to cut the page and to work out last_page, so the two cannot drift
// apart.
constexpr int kPageSize = 10;
// Compared with the raw upload, before storeSeal turns it into Base64 text that is about a third
// longer. The limit is inclusive: 2097152 bytes pass, one more is refused.
constexpr size_t kMaxSealBytes = 2 * 1024 * 1024;
// The group becomes matches[1] in the routes built on this path, and managerOnly reads the
// pharmacy from there. A route that adds a group of its own must put it after this one. The class
// holds no slash, so the group cannot run into the next path segment.
const char *const kOrgPath = "/v1/organizations/([A-Za-z0-9-]+)";

// The reason is a fixed word for the client's code to branch on; the message is the text for
// people and may be reworded without breaking that.
Json reasonBody(const char *reason, const std::string &message)
{
  Json body = Json::object();
  body["reason"] = reason;
  body["message"] = message;
  return body;
}

// The signed-in manager of the pharmacy in the path; answers the refusal itself otherwise.
bool managerOnly(Server::State &state, const Request &req, Response &res)
{
  // When authenticate returns nothing it has already written its own refusal, so a caller must
  // return at once on false and leave res alone.
  auto userId = authenticate(state, req, res);
  if (!userId)
    return false;
  // The role is checked against the pharmacy of the path, not against a field of the body: a
  // manager of one pharmacy who asks for the path of another gets the 403.
  if (!isManagerOf(*state.store, *userId, req.matches[1].str())) {
    sendJson(res, 403, reasonBody("not_manager", "Only the pharmacy manager can manage manual invoices."));
    return false;
  }
  return true;
}

// Reads a field as text whatever its JSON type: an invoice_number sent as 12 or as "12" gives "12"
// both times. A missing field and a null both give an empty text, so callers need a single test.
std::string textOf(const Json &body, const char *key)
{
  auto it = body.find(key);
  if (it == body.end() || it->is_null())
    return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string lowered(std::string s)
{
  // Works byte by byte. The cast matters for UTF-8 names: a byte above 127 may be a negative char,
  // and tolower is not defined for negative values other than EOF.
  for (char &c : s)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string nowText()
{
  return isoUtc(nowSeconds());
}

// The invoice fields of a request body, checked; an error text when the invoice cannot be kept.
std::optional<std::string> invalidReason(const Json &body)
{
  // The body is const, and operator[] on a const object must not be given a missing key. That is
  // why contains comes before each such access here.
  if (!body.contains("items") || !body["items"].is_array() || body["items"].empty())
    return "The invoice needs at least one item.";
  for (const Json &item : body["items"]) {
    if (!item.is_object())
      return "Every item must be an object.";
    std::string name = textOf(item, "name");
    // A name of blanks alone counts as missing: " \t" is refused, " x " passes and is kept with
    // its blanks.
    if (name.find_first_not_of(" \t\r\n") == std::string::npos)
      return "Every item needs a name.";
    // Both must be JSON numbers, so a quantity sent as "3" is refused while 3 and 0 pass. The name
    // of the failing field goes into the message.
    for (const char *key : {"quantity", "price"}) {
      if (!item.contains(key) || !item[key].is_number() || item[key].get<double>() < 0)
        return std::string("Every item needs a ") + key + " of 0 or more.";
    }
  }
  // The discount is optional. Missing and null pass here because keptFields turns both into 0.
  if (body.contains("discount") && !body["discount"].is_null() &&
      (!body["discount"].is_number() || body["discount"].get<double>() < 0))
    return "The discount must be a number of 0 or more.";
  if (body.contains("invoice_date") && !body["invoice_date"].is_null()) {
    const std::string day = textOf(body, "invoice_date");
    // Checks the calendar as well as the shape: the thirtieth of February is refused although it
    // is written correctly. A missing or null date passes and is stored as null.
    if (!QDate::fromString(QString::fromStdString(day), Qt::ISODate).isValid())
      return "The invoice date must be a date (yyyy-MM-dd).";
  }
  return std::nullopt;
}

// The stored form of an invoice: the fields the server keeps, from a request body.
Json keptFields(const Json &body)
{
  // This list decides what is stored: a key outside it, such as an id or organization_id in the
  // body, is dropped without an error. A field left out becomes null, and since the PUT route
  // replaces the whole body, leaving a field out of an update clears it.
  Json kept = Json::object();
  for (const char *key : {"invoice_number", "invoice_date", "title", "header_text", "customer_name", "items",
                          "discount", "notes", "footer_text", "show_stamp", "show_signature"}) {
    auto it = body.find(key);
    kept[key] = it == body.end() ? Json(nullptr) : *it;
  }
  // After these defaults a stored invoice has a number as its discount and real booleans as its
  // flags. A flag sent as 1 or "true" is not a boolean and becomes false.
  if (kept["discount"].is_null())
    kept["discount"] = 0;
  for (const char *key : {"show_stamp", "show_signature"})
    kept[key] = kept[key].is_boolean() ? kept[key] : Json(false);
  return kept;
}

// Rebuilds the answer from a row of st_manual_invoices. The invoice fields live as one JSON text
// in the body column and are lifted to the top level beside the row's own columns. keptFields
// admits no key named like one of those columns, so the two sets do not collide.
Json invoiceJson(const Json &row)
{
  Json out = Json::object();
  out["id"] = row["id"];
  out["organization_id"] = row["organization_id"];
  const Json body = Json::parse(row["body"].get<std::string>());
  for (auto it = body.begin(); it != body.end(); ++it)
    out[it.key()] = it.value();
  out["created_at"] = row["created_at"];
  out["updated_at"] = row["updated_at"];
  return out;
}

// The number the server suggests for the next invoice: one above the greatest whole number used.
std::string nextNumber(Store &store, const std::string &org)
{
  // Starts at 0, so a pharmacy without numbered invoices is offered "1". With "3", "A-9" and
  // "0012" in use, "A-9" is passed over, "0012" counts as 12 and the suggestion is "13".
  long long greatest = 0;
  for (const Json &row : store.query("SELECT body FROM st_manual_invoices WHERE organization_id = ?", {org})) {
    const std::string number = textOf(Json::parse(row["body"].get<std::string>()), "invoice_number");
    // The length limit keeps stoll from throwing: 14 digits fit a long long easily, while a longer
    // run of digits could overflow. Longer numbers are passed over in the search for the greatest.
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos && number.size() < 15)
      greatest = std::max(greatest, std::stoll(number));
  }
  return std::to_string(greatest + 1);
}

// Shared by the POST route and the seeding, so both number and store rows the same way. It sets
// created_at and updated_at to the same instant.
void insertInvoice(Store &store, const std::string &id, const std::string &org, const Json &kept, const std::string &at)
{
  // The sequence runs over the invoices of every pharmacy, and the list sorts by it, so two
  // invoices made within the same second still have a fixed order. Reading the maximum and
  // inserting are two statements; the POST route holds the store's mutex across both, and a new
  // caller on a request thread needs to do the same.
  Json seq = store.queryOne("SELECT COALESCE(MAX(created_seq), 0) + 1 AS n FROM st_manual_invoices");
  store.exec("INSERT INTO st_manual_invoices(id, organization_id, body, created_seq, created_at, updated_at) VALUES (?, "
             "?, ?, ?, ?, ?)",
             {id, org, kept.dump(), seq["n"], at, at});
}

// Gives {"data": {"stamp": ..., "signature": ...}} with both keys present, null where no picture
// is stored. The three seal routes answer with it, so a client gets the full state after a change
// as well.
Json sealsAnswer(Store &store, const std::string &org)
{
  Json data = Json::object();
  for (const char *kind : {"stamp", "signature"}) {
    Json row = store.queryOne("SELECT data_base64, mime, updated_at FROM st_seals WHERE organization_id = ? AND kind = ?",
                              {org, kind});
    if (row.is_null()) {
      data[kind] = nullptr;
      continue;
    }
    Json seal = Json::object();
    seal["data"] = row["data_base64"];
    seal["mime"] = row["mime"];
    seal["updated_at"] = row["updated_at"];
    data[kind] = seal;
  }
  Json answer = Json::object();
  answer["data"] = data;
  return answer;
}

// The type of an image by its first bytes: PNG, JPEG or WEBP; empty for anything else.
std::string imageMime(const std::string &bytes)
{
  // The size is tested before the bytes are read. The type comes from the content alone, so a file
  // name or a declared content type has no influence on what is stored as mime.
  if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
    return "image/png";
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
      static_cast<unsigned char>(bytes[2]) == 0xFF)
    return "image/jpeg";
  // RIFF is a container for other formats too, so the tag at offset 8 must match as well; the four
  // bytes between them hold the length and are ignored.
  if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0)
    return "image/webp";
  return {};
}

void storeSeal(Store &store, const std::string &org, const std::string &kind, const std::string &bytes,
               const std::string &mime, const std::string &at)
{
  // Deleting first keeps one row per pharmacy and kind, which sealsAnswer relies on when it reads
  // a single row. Call it with the store's mutex held when other threads may read, so that none
  // sees the gap between the two statements.
  store.exec("DELETE FROM st_seals WHERE organization_id = ? AND kind = ?", {org, kind});
  store.exec("INSERT INTO st_seals(organization_id, kind, data_base64, mime, updated_at) VALUES (?, ?, ?, ?, ?)",
             {org, kind, base64Encode(bytes), mime, at});
}

} // namespace

void installManualInvoiceRoutes(Server::State &state)
{
  auto &s = state.rest;
  // The handlers capture this pointer and run long after this function has returned, so the state
  // must outlive the server's routes.
  Server::State *st = &state;
  const std::string base = state.options.restPrefix + kOrgPath;
  const std::string list = base + "/manual-invoices";
  const std::string one = list + "/([A-Za-z0-9-]+)";
  const std::string seals = base + "/seals";
  // Since the path names the two kinds, the handlers can use matches[2] as the kind without
  // checking it again; another word matches no seal route.
  const std::string seal = seals + "/(stamp|signature)";

  s.Get(list, [st](const Request &req, Response &res) {
    if (!managerOnly(*st, req, res))
      return;
    const std::string org = req.matches[1].str();
    int page = 1;
    try {
      // A missing or non-numeric page makes stoi throw, and the empty handler leaves page at 1.
      // Zero and negative pages are raised to 1.
      page = std::max(1, std::stoi(req.get_param_value("page")));
    } catch (...) {
    }
    const std::string q = lowered(req.get_param_value("q"));
    // Held until the answer is built, so the rows and next_number come from the same state of the
    // table.
    std::lock_guard lock(st->store->mutex());
    std::vector<Json> matching;
    for (const Json &row : st->store->query(
             "SELECT * FROM st_manual_invoices WHERE organization_id = ? ORDER BY created_seq DESC", {org})) {
      const Json invoice = invoiceJson(row);
      if (!q.empty()) {
        // The line breaks keep a search from matching across two fields: number "12" beside
        // customer "3M" is not found by "123". Both sides are lowered first, so the case of the
        // search text does not matter.
        const std::string haystack = lowered(textOf(invoice, "invoice_number") + "\n" + textOf(invoice, "customer_name") +
                                             "\n" + textOf(invoice, "title"));
        if (haystack.find(q) == std::string::npos)
          continue;
      }
      matching.push_back(invoice);
    }
    // Rounds up: 23 matches give (23 + 9) / 10 = 3 pages. No match gives 0, raised to 1 so that a
    // client has a first page to show.
    const int lastPage = std::max(1, int((matching.size() + kPageSize - 1) / kPageSize));
    Json data = Json::array();
    // Page 3 of 23 matches covers the indexes 20 to 22. A page beyond the last gives an empty list
    // with status 200, and current_page still names the page asked for.
    for (size_t i = size_t(page - 1) * kPageSize; i < matching.size() && i < size_t(page) * kPageSize; ++i)
      data.push_back(matching[i]);
    Json answer = Json::object();
    answer["data"] = data;
    // The suggested number takes in the pharmacy's invoices as a whole, not the ones the search
    // left over.
    answer["meta"] = {{"current_page", page}, {"last_page", lastPage}, {"next_number", nextNumber(*st->store, org)}};
    sendJson(res, 200, answer);
  });

  s.Post(list, [st](const Request &req, Response &res) {
    if (!managerOnly(*st, req, res))
      return;
    auto body = jsonBody(req, res);
    if (!body)
      return;
    if (auto reason = invalidReason(*body)) {
      sendJson(res, 422, reasonBody("invalid_invoice", *reason));
      return;
    }
    const std::string org = req.matches[1].str();
    // The id is made here; an id in the request body is not used.
    const std::string id = randomUuid();
    std::lock_guard lock(st->store->mutex());
    insertInvoice(*st->store, id, org, keptFields(*body), nowText());
    Json answer = Json::object();
    // Read back from the table so that the answer has the same form as an entry of the list.
    answer["data"] = invoiceJson(st->store->queryOne("SELECT * FROM st_manual_invoices WHERE id = ?", {id}));
    sendJson(res, 201, answer);
  });

  s.Put(one, [st](const Request &req, Response &res) {
    if (!managerOnly(*st, req, res))
      return;
    auto body = jsonBody(req, res);
    if (!body)
      return;
    const std::string org = req.matches[1].str();
    const std::string id = req.matches[2].str();
    std::lock_guard lock(st->store->mutex());
    // The pharmacy is part of the condition: an invoice of another pharmacy answers 404, just like
    // one that does not exist. Because this test has passed, under the same lock, the UPDATE below
    // can go by the id alone.
    if (st->store->queryOne("SELECT id FROM st_manual_invoices WHERE id = ? AND organization_id = ?", {id, org}).is_null()) {
      sendJson(res, 404, reasonBody("not_found", "This invoice does not exist."));
      return;
    }
    // Checked after the lookup, so an unknown invoice answers 404 even when the body is faulty
    // too.
    if (auto reason = invalidReason(*body)) {
      sendJson(res, 422, reasonBody("invalid_invoice", *reason));
      return;
    }
    st->store->exec("UPDATE st_manual_invoices SET body = ?, updated_at = ? WHERE id = ?",
                    {keptFields(*body).dump(), nowText(), id});
    Json answer = Json::object();
    answer["data"] = invoiceJson(st->store->queryOne("SELECT * FROM st_manual_invoices WHERE id = ?", {id}));
    sendJson(res, 200, answer);
  });

  s.Delete(one, [st](const Request &req, Response &res) {
    if (!managerOnly(*st, req, res))
      return;
    std::lock_guard lock(st->store->mutex());
    st->store->exec("DELETE FROM st_manual_invoices WHERE id = ? AND organization_id = ?",
                    {req.matches[2].str(), req.matches[1].str()});
    // changes() speaks of the last statement, so the lock has to span the DELETE and this test. No
    // row touched means that the id is unknown or belongs to another pharmacy.
    if (st->store->changes() == 0) {
      sendJson(res, 404, reasonBody("not_found", "This invoice does not exist."));
      return;
    }
    sendJson(res, 200, Json{{"message", "Invoice deleted"}});
  });

  s.Get(seals, [st](const Request &req, Response &res) {
    if (!managerOnly(*st, req, res))
      return;
    std::lock_guard lock(st->store->mutex());
    sendJson(res, 200, sealsAnswer(*st->store, req.matches[1].str()));
  });

  s.Post(seal, [st](const Request &req, Response &res) {
    if (!managerOnly(*st, req, res))
      return;
    if (!req.is_multipart_form_data() || !req.has_file("image")) {
      sendJson(res, 422, reasonBody("invalid_image", "Send the image as the form field \"image\"."));
      return;
    }
    const std::string bytes = req.get_file_value("image").content;
    const std::string mime = imageMime(bytes);
    // The type is judged before the lock is taken, so a refused upload does not hold up other
    // requests to the store.
    if (mime.empty() || bytes.size() > kMaxSealBytes) {
      sendJson(res, 422, reasonBody("invalid_image", "The image must be a PNG, JPG or WEBP file of at most 2 MB."));
      return;
    }
    const std::string org = req.matches[1].str();
    std::lock_guard lock(st->store->mutex());
    storeSeal(*st->store, org, req.matches[2].str(), bytes, mime, nowText());
    sendJson(res, 200, sealsAnswer(*st->store, org));
  });

  s.Delete(seal, [st](const Request &req, Response &res) {
    if (!managerOnly(*st, req, res))
      return;
    const std::string org = req.matches[1].str();
    std::lock_guard lock(st->store->mutex());
    // Removing a picture that is not there is no error: the answer is the same 200 with null for
    // that kind.
    st->store->exec("DELETE FROM st_seals WHERE organization_id = ? AND kind = ?", {org, req.matches[2].str()});
    sendJson(res, 200, sealsAnswer(*st->store, org));
  });
}

// Builds the section as JSON instead of writing rows, in the shape seedManualInvoices reads. It
// uses no clock and no random value, so two runs for the same pharmacy give the same section.
Json manualInvoicesDemoSection(const std::string &organizationId)
{
  struct Demo {
    const char *customer;
    const char *title;
    std::vector<std::tuple<const char *, double, double>> items;
    double discount;
    const char *notes;
  };
  const std::vector<Demo> demos = {
      {"مستشفى الأمل", "فاتورة مبيعات", {{"Panadol 500mg", 10, 12.5}, {"Augmentin 1g", 4, 38}}, 0, ""},
      {"Ali Hassan", "Sales invoice", {{"Vitamin C 1000", 2, 25}}, 5, "Delivered by hand"},
      {"عيادة النور", "فاتورة مبيعات", {{"Brufen 400", 6, 9.75}, {"Zyrtec 10mg", 3, 21}, {"Otrivin spray", 2, 17.5}}, 10, ""},
      {"Mehmet Yılmaz", "Satış faturası", {{"Nurofen", 1, 19.9}}, 0, ""},
      {"شركة الشفاء", "فاتورة مبيعات", {{"Insulin pen", 5, 64}, {"Glucometer strips", 10, 42}}, 20, "الدفع خلال 30 يوماً"},
      {"Sara Khalil", "Sales invoice", {{"Baby formula", 3, 55}}, 0, ""},
      {"صيدلية المدينة", "فاتورة مبيعات", {{"Omeprazole 20mg", 12, 14}, {"Losec", 2, 33}}, 0, ""},
      {"Omar Saleh", "Sales invoice", {{"Ventolin inhaler", 2, 28.5}, {"Spacer", 1, 40}}, 8.5, ""},
      {"مركز الرعاية", "فاتورة مبيعات", {{"Bandages", 20, 3.25}, {"Betadine 120ml", 4, 16}}, 0, "للتوريد الشهري"},
      {"Ayşe Demir", "Satış faturası", {{"Aspirin 100", 3, 11}}, 0, ""},
      {"Khaled Nasser", "Sales invoice", {{"Concor 5mg", 2, 31}, {"Lipitor 20mg", 2, 58}}, 15, ""},
      {"مدرسة الرواد", "فاتورة مبيعات", {{"First aid kit", 2, 120}}, 0, ""},
  };
  Json invoices = Json::array();
  int number = 1;
  for (const Demo &d : demos) {
    Json items = Json::array();
    for (const auto &[name, quantity, price] : d.items)
      items.push_back(Json{{"product_id", nullptr}, {"name", name}, {"quantity", quantity}, {"price", price}});
    char day[11];
    // The first invoice falls on day 03 and the twelfth on day 14. The buffer fits exactly ten
    // characters and the end mark, and the day in the name of a month ends at 31, so the scheme
    // has room for 29 demos.
    std::snprintf(day, sizeof day, "2026-01-%02d", number + 2);
    Json body = Json::object();
    body["invoice_number"] = std::to_string(number);
    body["invoice_date"] = day;
    body["title"] = d.title;
    body["header_text"] = "صيدلية كافيلو التجريبية\n0599000000";
    body["customer_name"] = d.customer;
    body["items"] = items;
    body["discount"] = d.discount;
    body["notes"] = d.notes;
    // The footer and the two flags vary with the number, so the demo list shows invoices with and
    // without them: 3, 6, 9 and 12 carry a footer, the odd ones a stamp and a signature.
    body["footer_text"] = number % 3 == 0 ? "شكراً لتعاملكم معنا" : "";
    body["show_stamp"] = number % 2 == 1;
    body["show_signature"] = number % 2 == 1;
    invoices.push_back(Json{{"id", stableUuid("manual_invoice:demo:" + std::to_string(number))}, {"body", body},
                            {"created_at", std::string(day) + "T10:00:00Z"}});
    ++number;
  }
  Json section = Json::object();
  section["organization_id"] = organizationId;
  section["invoices"] = invoices;
  // These are file names, looked up in the media folder beside the seed file when the section is
  // loaded, not image data.
  section["seals"] = {{"stamp", "seal-stamp-demo.png"}, {"signature", "seal-signature-demo.png"}};
  return section;
}

void seedManualInvoices(Server::State &state, const Json &section)
{
  const std::string org = section.value("organization_id", std::string());
  // Insertion order becomes the created_seq order, so the last invoice of the section heads the
  // list. Missing lists are taken as empty, but an invoice without id or body makes at() throw.
  for (const Json &invoice : section.value("invoices", Json::array())) {
    const std::string at = invoice.value("created_at", std::string("2026-01-01T09:00:00Z"));
    // Seeded bodies pass through keptFields like uploaded ones but not through invalidReason, so a
    // seed has to bring valid items itself.
    insertInvoice(*state.store, invoice.at("id").get<std::string>(), org, keptFields(invoice.at("body")), at);
  }
  const Json sealFiles = section.value("seals", Json::object());
  for (auto it = sealFiles.begin(); it != sealFiles.end(); ++it) {
    const std::string file = mediaFile(state.options.seedFile, it.value().get<std::string>());
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in)
      continue; // a seed without its media folder seeds no pictures
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that is not one of the accepted image types is left out silently. The fixed time
    // keeps repeated seedings identical.
    if (!imageMime(bytes).empty())
      storeSeal(*state.store, org, it.key(), bytes, imageMime(bytes), "2026-01-01T09:00:00Z");
  }
}

} // namespace standin
