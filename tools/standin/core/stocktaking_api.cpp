// The stocktaking requests of the pharmacy server: approving a stocktaking (one adjustment movement
// per counted line with a difference, the products' cost and expiry overwritten after a snapshot on
// the line), previewing the withdrawal of an approval, and withdrawing it (opposite movements, the
// snapshots restored, the stocktaking back to pending). Devices see the changes through sync.
#include "server_state.h"

#include "crypto.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <map>
#include <set>

namespace standin {

namespace {

using httplib::Request;
using httplib::Response;

// Approves stocktakings, withdraws approvals and amends approved lines, correcting stock by adding
// movements and leaving the earlier ones in place. Each handler passes through stocktakingFor,
// directly or by way of amendmentFor, for the login, the row and the caller's role. The writing
// handlers settle their refusals first, then write in one transaction and call notifyChanged.
// Approval lays the ground for withdrawal: its timestamp and description let approvalMovements
// find what it posted, and the snapshots on the lines hold the values to restore. Quantities are
// doubles, so they are compared with this tolerance instead of exactly.
constexpr double kEpsilon = 0.000001;

// Missing and null both read as "", so callers test for an absent column with empty().
std::string text(const Json &row, const char *key)
{
  const auto it = row.find(key);
  if (it == row.end() || it->is_null())
    return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Reads numbers stored as text too, since decimal writes movement quantities and costs that way:
// "2.5" gives 2.5. Missing, null and other types count as 0.
double number(const Json &row, const char *key)
{
  const auto it = row.find(key);
  if (it == row.end() || it->is_null())
    return 0;
  if (it->is_number())
    return it->get<double>();
  // stod throws on empty, non-numeric or out-of-range text; such a value counts as 0 instead of
  // failing the request.
  try {
    return it->is_string() ? std::stod(it->get<std::string>()) : 0;
  } catch (const std::exception &) {
    return 0;
  }
}

// Rounds to three decimals and drops the trailing zeros: 2.5 goes from "2.500" to "2.5", and
// 0.0004 from "0.000" to "0".
std::string decimal(double v)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  std::string s = buffer;
  // The printed decimal point stops this loop, so 100 is cut from "100.000" to "100." and keeps
  // its own zeros.
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.')
    s.pop_back();
  return s.empty() ? "0" : s;
}

// Local time with milliseconds: the approval's movements are told from earlier ones by it.
std::string nowText() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString(); }

// The reason is a fixed code and only the message is translated. Callers may add a "meta" object
// to the result before sending it.
Json refusal(const std::string &reason, const std::string &message)
{
  Json body = Json::object();
  body["status"] = "error";
  body["reason"] = reason;
  body["message"] = localizedMessage(message, answerLanguageCode());
  return body;
}

// An expiry a pack cannot carry: not a date, or outside the years a medicine can be on a shelf.
bool impossibleExpiry(const std::string &expiry)
{
  // A line without an expiry is acceptable; approval then leaves the product's expiry as it is.
  if (expiry.empty())
    return false;
  // Ten characters hold a date in either accepted format and cut off a time part:
  // "2027-03-31T00:00:00" is read as "2027-03-31".
  const QString value = QString::fromStdString(expiry).left(10);
  QDate date = QDate::fromString(value, Qt::ISODate);
  if (!date.isValid())
    date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
  // The bounds are inclusive, so 1990 and 2100 themselves pass.
  return !date.isValid() || date.year() < 1990 || date.year() > 2100;
}

// The stocktaking as read at the start of the request; row and approved are not refreshed by later
// writes.
struct Stocktaking {
  Json row;
  std::string id, org;
  bool approved = false;
};

// The stocktaking of the path, for a manager or the owner of its pharmacy; answers the refusal itself.
std::optional<Stocktaking> stocktakingFor(Server::State &state, const Request &req, Response &res)
{
  auto userId = authenticate(state, req, res);
  if (!userId)
    return std::nullopt;
  Stocktaking s;
  // The first capture group of the route; the amend routes carry the line id in the second.
  s.id = req.matches[1];
  s.row = state.store->queryOne("SELECT * FROM stocktakings WHERE id = ? AND deleted_at IS NULL", {s.id});
  if (s.row.is_null()) {
    sendJson(res, 404, refusal("not_found", "Stocktaking not found"));
    return std::nullopt;
  }
  s.org = text(s.row, "organization_id");
  // Either is enough: being the manager_id of the pharmacy, or having a live manager row among its
  // employees. There a null is_active counts as active.
  const Json owner = state.store->queryOne("SELECT id FROM organizations WHERE id = ? AND manager_id = ?", {s.org, *userId});
  const Json manager = state.store->queryOne(
      "SELECT id FROM employees WHERE organization_id = ? AND user_id = ? AND type = 'manager' AND deleted_at IS NULL "
      "AND (is_active IS NULL OR is_active <> 0)",
      {s.org, *userId});
  if (owner.is_null() && manager.is_null()) {
    sendJson(res, 403, refusal("forbidden", "Only the pharmacy's manager can do this."));
    return std::nullopt;
  }
  // The status is compared without regard to case. The cast matters because tolower is undefined
  // for negative char values.
  std::string status = text(s.row, "status");
  for (char &c : status)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  s.approved = status == "approved";
  return s;
}

// Written by the approval and matched exactly by approvalMovements. With a changed wording, the
// movements of approvals already stored would no longer be found for reversal.
std::string approvalDescription(const std::string &id) { return "Stocktaking approval " + id; }

// The stock movements the stocktaking's current approval posted.
std::vector<Json> approvalMovements(Server::State &state, const Stocktaking &s)
{
  // Movements and approved_at get the same timestamp, so the comparison must include equality. It
  // leaves out an earlier, withdrawn approval: approved at 10:00, withdrawn at 11:00 and approved
  // again at 12:00, only the 12:00 movements match. The description leaves out the reversals,
  // which carry the same stocktaking_id.
  return state.store->query("SELECT * FROM organization_product_transactions WHERE stocktaking_id = ? AND "
                            "organization_id = ? AND description = ? AND created_at >= ? AND deleted_at IS NULL",
                            {s.id, s.org, approvalDescription(s.id), text(s.row, "approved_at")});
}

// Stored quantities have no sign of their own; the type gives the direction. An "out" of 3 counts
// as -3, and an unknown type does not affect stock.
double signedQuantity(const Json &movement)
{
  const std::string type = text(movement, "type");
  const double q = number(movement, "quantity");
  return type == "in" ? q : type == "out" ? -q : 0;
}

// Gives "" when the pharmacy has no main storage. The result stands in wherever a line or movement
// names no storage.
std::string mainStorage(Server::State &state, const std::string &org)
{
  const Json main = state.store->queryOne(
      "SELECT id FROM organization_storages WHERE organization_id = ? AND is_main = 1 AND deleted_at IS NULL LIMIT 1", {org});
  return main.is_null() ? std::string() : text(main, "id");
}

// The id on the line wins; otherwise the pharmacy's own entry for the product is looked up. An
// empty result means there is none, and callers then skip the stock, cost and expiry writes.
std::string organizationProductOf(Server::State &state, const std::string &org, const Json &line)
{
  const std::string own = text(line, "organization_product_id");
  if (!own.empty())
    return own;
  const Json op = state.store->queryOne(
      "SELECT id FROM organization_products WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL LIMIT 1",
      {org, text(line, "product_id")});
  return op.is_null() ? std::string() : text(op, "id");
}

void handleApprove(Server::State &state, const Request &req, Response &res)
{
  auto s = stocktakingFor(state, req, res);
  if (!s)
    return;
  auto body = jsonBody(req, res);
  if (!body)
    return;
  // Without this check a repeated request would post the same differences to stock a second time.
  if (s->approved) {
    sendJson(res, 409, refusal("already_approved", "This stocktaking is already approved."));
    return;
  }
  std::set<std::string> sent;
  const auto ids = body->find("line_ids");
  if (ids == body->end() || !ids->is_array()) {
    sendJson(res, 422, refusal("invalid_request", "The line ids field is required."));
    return;
  }
  // Ids that are not strings are passed over, so the lines they were meant for show up as not
  // sent.
  for (const Json &id : *ids)
    if (id.is_string())
      sent.insert(id.get<std::string>());
  // The LEFT JOIN keeps lines whose product is missing from the catalogue; an inner join would
  // drop them and make the comparison of ids fail.
  const std::vector<Json> lines = state.store->query(
      "SELECT sp.*, p.name AS product_name FROM stocktaking_products sp LEFT JOIN products p ON p.id = sp.product_id "
      "WHERE sp.stocktaking_id = ? AND sp.deleted_at IS NULL ORDER BY sp.created_at",
      {s->id});
  std::set<std::string> live;
  for (const Json &line : lines)
    live.insert(text(line, "id"));
  // The approval goes ahead only if the client listed exactly the lines the server holds; order
  // and repeats do not matter. With a, b, c live and a, b, d sent, the answer names c as not sent
  // and d as not live.
  if (live != sent) {
    Json answer = refusal("lines_changed", "The stocktaking's lines have changed. Sync and try again.");
    Json missing = Json::array(), unexpected = Json::array();
    for (const std::string &id : live)
      if (!sent.count(id))
        missing.push_back(id);
    for (const std::string &id : sent)
      if (!live.count(id))
        unexpected.push_back(id);
    answer["meta"] = Json{{"not_sent", missing}, {"not_live", unexpected}};
    sendJson(res, 409, answer);
    return;
  }
  // All offending lines are gathered before answering, so one answer names every line to correct.
  Json invalid = Json::array();
  for (const Json &line : lines) {
    if (!impossibleExpiry(text(line, "expire_date")))
      continue;
    Json entry = Json::object();
    entry["id"] = text(line, "id");
    entry["product_name"] = text(line, "product_name");
    entry["expire_date"] = text(line, "expire_date");
    invalid.push_back(entry);
  }
  if (!invalid.empty()) {
    Json answer = refusal("invalid_expiry", "Some counted lines carry an impossible expiry date.");
    answer["meta"] = Json{{"lines", invalid}};
    sendJson(res, 422, answer);
    return;
  }
  // One timestamp for the whole approval. approvalMovements relies on approved_at not being later
  // than the created_at of the movements.
  const std::string now = nowText();
  const std::string main = mainStorage(state, s->org);
  int movements = 0;
  // Snapshots, movements, product values and the status change are stored together; a partial
  // approval could not be withdrawn correctly.
  state.store->transaction([&] {
    for (const Json &line : lines) {
      const std::string op = organizationProductOf(state, s->org, line);
      // Read before the overwrite further down, since the snapshot has to hold the old values.
      const Json product = op.empty() ? Json() : state.backend->row("organization_products", op);
      // The product's values before the approval, kept on the line for a withdrawal.
      Json snapshot = Json::object();
      snapshot["pre_approval_cost_price"] = product.is_null() ? Json() : product["cost_price"];
      snapshot["pre_approval_sell_price"] = product.is_null() ? Json() : product["sell_price"];
      snapshot["pre_approval_expire_date"] = product.is_null() ? Json() : product["expire_date"];
      // Set even when the pharmacy has no entry for the product. The withdrawal and its preview
      // recognise a line with a snapshot by this column.
      snapshot["pre_approval_snapshot_at"] = now;
      snapshot["updated_at"] = now;
      state.backend->patchRow("stocktaking_products", text(line, "id"), snapshot);
      const double difference = number(line, "difference");
      // A line that matched the system count posts no movement, but its cost and expiry still
      // reach the product below.
      if (!op.empty() && std::fabs(difference) > kEpsilon) {
        const std::string storage = text(line, "storage_id");
        Json m = Json::object();
        m["organization_id"] = s->org;
        m["organization_product_id"] = op;
        m["storage_id"] = storage.empty() ? main : storage;
        m["stocktaking_id"] = s->id;
        // The sign moves into the type: a difference of -2.5 is posted as "out" with quantity
        // "2.5".
        m["type"] = difference > 0 ? "in" : "out";
        m["quantity"] = decimal(std::fabs(difference));
        m["cost_price"] = decimal(number(line, "cost_price"));
        m["expire_date"] = line["expire_date"];
        m["description"] = approvalDescription(s->id);
        m["created_at"] = now;
        m["updated_at"] = now;
        state.backend->upsertRow("organization_product_transactions", randomUuid(), m);
        ++movements;
      }
      if (!product.is_null()) {
        Json overwrite = Json::object();
        overwrite["cost_price"] = number(line, "cost_price");
        // An uncounted expiry must not erase the one the product already has.
        if (!text(line, "expire_date").empty())
          overwrite["expire_date"] = line["expire_date"];
        overwrite["updated_at"] = now;
        state.backend->patchRow("organization_products", op, overwrite);
      }
    }
    state.backend->patchRow("stocktakings", s->id, Json{{"status", "approved"}, {"approved_at", now}, {"updated_at", now}});
  });
  // Called after the transaction, so that whoever it wakes can already read the approved state.
  state.backend->notifyChanged();
  Json answer = Json::object();
  answer["status"] = "success";
  answer["message"] = localizedMessage("Stocktaking approved", answerLanguageCode());
  answer["data"] = Json{{"movements", movements}};
  sendJson(res, 200, answer);
}

// A later approved stocktaking of the pharmacy that counted some of the same products, or null.
Json laterApprovalOverlapping(Server::State &state, const Stocktaking &s)
{
  // A later approval took its snapshots from values this one had set, so approvals that share a
  // product are withdrawn newest first. If A and then B counted the same product, A is blocked
  // until B is withdrawn. The earliest such later approval is the one returned.
  return state.store->queryOne(
      "SELECT o.id, o.title FROM stocktakings o WHERE o.organization_id = ? AND o.id <> ? AND o.deleted_at IS NULL "
      "AND lower(o.status) = 'approved' AND o.approved_at > ? AND EXISTS (SELECT 1 FROM stocktaking_products a JOIN "
      "stocktaking_products b ON b.product_id = a.product_id WHERE a.stocktaking_id = ? AND a.deleted_at IS NULL AND "
      "b.stocktaking_id = o.id AND b.deleted_at IS NULL) ORDER BY o.approved_at LIMIT 1",
      {s.org, s.id, text(s.row, "approved_at"), s.id});
}

// Shared by the preview and the refusal, so both give the same explanation.
std::string blockReason(const Json &later)
{
  return "A newer approved stocktaking (" + text(later, "title") +
         ") has re-counted the same items. Unapprove it first.";
}

// Writes nothing. A stocktaking that is not approved still gets a 200, with already_unapproved set
// and no movements to reverse.
void handlePreview(Server::State &state, const Request &req, Response &res)
{
  auto s = stocktakingFor(state, req, res);
  if (!s)
    return;
  Json data = Json::object();
  data["already_unapproved"] = !s->approved;
  data["mode"] = "fk";
  data["blocked"] = false;
  // A withdrawal leaves approved_at in place, so without this check the movements already reversed
  // would be found and counted again.
  const std::vector<Json> movements = s->approved ? approvalMovements(state, *s) : std::vector<Json>{};
  data["reversal_count"] = movements.size();
  const Json later = s->approved ? laterApprovalOverlapping(state, *s) : Json();
  if (!later.is_null()) {
    data["blocked"] = true;
    data["block_reason"] = localizedMessage(blockReason(later), answerLanguageCode());
  }
  const Json restorable = state.store->queryOne(
      "SELECT COUNT(*) AS c FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL AND "
      "pre_approval_snapshot_at IS NOT NULL",
      {s->id});
  // The snapshots also stay on the lines after a withdrawal, hence the same check here.
  data["restorable_count"] = s->approved ? static_cast<long long>(number(restorable, "c")) : 0;
  // Stock per product now and after the reversal.
  std::map<std::string, double> delta;
  int restated = 0;
  for (const Json &m : movements) {
    // Subtracted because the reversal does the opposite: an "in" of 5 changes the stock by -5.
    // Several movements of one product add up.
    delta[text(m, "organization_product_id")] -= signedQuantity(m);
    if (!text(m, "cost_restated_at").empty())
      ++restated;
  }
  std::map<std::string, double> stock;
  // Stock is not kept as a figure here but summed from all live movements of the pharmacy, over
  // all its storages.
  for (const Json &row : state.store->query(
           "SELECT organization_product_id AS op, type, quantity FROM organization_product_transactions WHERE "
           "organization_id = ? AND deleted_at IS NULL",
           {s->org}))
    stock[text(row, "op")] += signedQuantity(row);
  int negative = 0, zeroed = 0, sellableBefore = 0, sellableAfter = 0;
  // The sellable totals cover every product with movements; the negative and zeroed counts cover
  // only those the reversal touches. With 3 in stock and a change of -5, the result is -2: one
  // more negative, and sellable before but not after.
  for (const auto &[op, before] : stock) {
    const double after = before + (delta.count(op) ? delta[op] : 0);
    sellableBefore += before > kEpsilon;
    sellableAfter += after > kEpsilon;
    // Leaves out products that were negative or empty for other reasons.
    if (!delta.count(op))
      continue;
    negative += after < -kEpsilon;
    // Needs stock beforehand, so a product that was already at zero is not reported as emptied by
    // the withdrawal.
    zeroed += std::fabs(after) <= kEpsilon && before > kEpsilon;
  }
  data["negative_count"] = negative;
  data["zeroed_count"] = zeroed;
  data["sellable_before"] = sellableBefore;
  data["sellable_after"] = sellableAfter;
  data["restatement_count"] = restated;
  // Lines of stocktakings being counted now that hold the same products.
  const std::vector<Json> open = state.store->query(
      "SELECT o.title, COUNT(b.id) AS c FROM stocktakings o JOIN stocktaking_products b ON b.stocktaking_id = o.id AND "
      "b.deleted_at IS NULL WHERE o.organization_id = ? AND o.id <> ? AND o.deleted_at IS NULL AND "
      "lower(COALESCE(o.status, 'pending')) = 'pending' AND b.product_id IN (SELECT product_id FROM stocktaking_products "
      "WHERE stocktaking_id = ? AND deleted_at IS NULL) GROUP BY o.id, o.title ORDER BY o.created_at",
      {s->org, s->id, s->id});
  // The query gives one row per open stocktaking with the number of its live lines for shared
  // products; a null status counts as pending.
  long long openLines = 0;
  Json sessions = Json::array();
  for (const Json &o : open) {
    openLines += static_cast<long long>(number(o, "c"));
    sessions.push_back(text(o, "title"));
  }
  data["open_counting_lines"] = s->approved ? openLines : 0;
  data["open_counting_sessions"] = s->approved ? sessions : Json::array();
  Json answer = Json::object();
  answer["status"] = "success";
  answer["data"] = data;
  sendJson(res, 200, answer);
}

void handleUnapprove(Server::State &state, const Request &req, Response &res)
{
  auto s = stocktakingFor(state, req, res);
  if (!s)
    return;
  // Repeating a withdrawal succeeds and changes nothing, whereas a repeated approval is refused.
  if (!s->approved) {
    Json answer = Json::object();
    answer["status"] = "success";
    answer["message"] = localizedMessage("This stocktaking is not approved.", answerLanguageCode());
    answer["data"] = Json{{"reversals", 0}, {"already_unapproved", true}};
    sendJson(res, 200, answer);
    return;
  }
  // Checked again although the preview reports it, because another stocktaking may have been
  // approved between the two requests.
  const Json later = laterApprovalOverlapping(state, *s);
  if (!later.is_null()) {
    sendJson(res, 409, refusal("blocked", blockReason(later)));
    return;
  }
  const std::string now = nowText();
  int reversals = 0;
  state.store->transaction([&] {
    for (const Json &m : approvalMovements(state, *s)) {
      // The copy keeps the product, storage, quantity, cost and expiry, so the pair cancels out
      // exactly where the stock was posted. The id is dropped because the reversal is a new row.
      Json opposite = m;
      opposite.erase("id");
      // An "in" of 5 is answered by an "out" of 5, a net change of 0.
      opposite["type"] = text(m, "type") == "in" ? "out" : "in";
      opposite["description"] = "Stocktaking approval reversal " + s->id;
      // A cost restatement belongs to the original movement; the reversal starts without one.
      opposite["cost_restated_at"] = nullptr;
      opposite["cost_restated_from"] = nullptr;
      opposite["created_at"] = now;
      opposite["updated_at"] = now;
      state.backend->upsertRow("organization_product_transactions", randomUuid(), opposite);
      ++reversals;
    }
    // Lines without a snapshot have no earlier values to go back to, so their products are left
    // alone.
    for (const Json &line : state.store->query("SELECT * FROM stocktaking_products WHERE stocktaking_id = ? AND "
                                               "deleted_at IS NULL AND pre_approval_snapshot_at IS NOT NULL",
                                               {s->id})) {
      const std::string op = organizationProductOf(state, s->org, line);
      if (op.empty())
        continue;
      Json restore = Json::object();
      // A null in the snapshot is restored as null. The sell price is not written back, as the
      // approval does not overwrite it.
      restore["cost_price"] = line["pre_approval_cost_price"];
      restore["expire_date"] = line["pre_approval_expire_date"];
      restore["updated_at"] = now;
      state.backend->patchRow("organization_products", op, restore);
    }
    // approved_at is left as it is, so the status decides whether an approval is in force; the
    // next approval overwrites the timestamp.
    state.backend->patchRow("stocktakings", s->id, Json{{"status", "pending"}, {"unapproved_at", now}, {"updated_at", now}});
  });
  state.backend->notifyChanged();
  Json answer = Json::object();
  answer["status"] = "success";
  answer["message"] = localizedMessage("Stocktaking unapproved", answerLanguageCode());
  answer["data"] = Json{{"reversals", reversals}, {"already_unapproved", false}};
  sendJson(res, 200, answer);
}

// One line of an approved stocktaking and what correcting it to the body's count would do.
struct Amendment {
  Stocktaking s;
  Json line;
  // op is empty when the pharmacy has no entry for the product. The storage is the line's own or
  // else the main one.
  std::string op, storage;
  // delta is the new count less the old count, not less the system quantity. onHandBefore covers
  // the line's storage only.
  double countedOld = 0, countedNew = 0, delta = 0, onHandBefore = 0;
  // Anything in here makes handleAmend refuse until the request is sent with "force" set to true.
  Json warnings = Json::array();
};

// Shared by the preview and the amendment, so both work from the same figures. It answers every
// refusal itself and hands the parsed body back through the last parameter, for the optional
// prices and the force flag.
std::optional<Amendment> amendmentFor(Server::State &state, const Request &req, Response &res, Json &body)
{
  auto s = stocktakingFor(state, req, res);
  if (!s)
    return std::nullopt;
  auto parsed = jsonBody(req, res);
  if (!parsed)
    return std::nullopt;
  body = *parsed;
  if (!s->approved) {
    sendJson(res, 409, refusal("not_approved", "Only an approved stocktaking can be amended."));
    return std::nullopt;
  }
  Amendment a;
  a.s = *s;
  // Both ids must match, so a line of another stocktaking gets the same 404 as an unknown one.
  a.line = state.store->queryOne(
      "SELECT sp.*, p.name AS product_name FROM stocktaking_products sp LEFT JOIN products p ON p.id = sp.product_id "
      "WHERE sp.id = ? AND sp.stocktaking_id = ? AND sp.deleted_at IS NULL",
      {std::string(req.matches[2]), s->id});
  if (a.line.is_null()) {
    sendJson(res, 404, refusal("not_found", "This line is not part of the stocktaking."));
    return std::nullopt;
  }
  const auto counted = body.find("products_count_in_stock");
  // Zero is a valid count; a negative number or a number sent as text is refused.
  if (counted == body.end() || !counted->is_number() || counted->get<double>() < 0) {
    sendJson(res, 422, refusal("invalid_request", "The corrected count is required."));
    return std::nullopt;
  }
  a.op = organizationProductOf(state, s->org, a.line);
  const std::string main = mainStorage(state, s->org);
  a.storage = text(a.line, "storage_id").empty() ? main : text(a.line, "storage_id");
  a.countedOld = number(a.line, "products_count_in_stock");
  a.countedNew = counted->get<double>();
  // The approval has already posted the old difference, so only the change is still owed. With 10
  // in the system, 8 counted and 9 as the correction, the approval took out 2 and the amendment
  // puts 1 back.
  a.delta = a.countedNew - a.countedOld;
  for (const Json &m : state.store->query("SELECT type, quantity, storage_id FROM organization_product_transactions WHERE "
                                          "organization_id = ? AND organization_product_id = ? AND deleted_at IS NULL",
                                          {s->org, a.op})) {
    // Movements without a storage count towards the main one, the same rule that gave the line its
    // storage.
    const std::string storage = text(m, "storage_id").empty() ? main : text(m, "storage_id");
    if (storage == a.storage)
      a.onHandBefore += signedQuantity(m);
  }
  // With 1 on hand and a change of -3 the storage would end at -2, which is reported. The
  // tolerance keeps rounding noise around zero from raising the warning.
  if (a.onHandBefore + a.delta < -kEpsilon)
    a.warnings.push_back(Json{{"code", "negative_stock"},
                              {"message", localizedMessage("This correction leaves the item with negative stock.",
                                                           answerLanguageCode())}});
  return a;
}

void handleAmendPreview(Server::State &state, const Request &req, Response &res)
{
  Json body;
  auto a = amendmentFor(state, req, res, body);
  if (!a)
    return;
  Json data = Json::object();
  data["blocked"] = false;
  data["product_name"] = text(a->line, "product_name");
  data["system_qty"] = number(a->line, "products_count");
  data["counted_old"] = a->countedOld;
  data["counted_new"] = a->countedNew;
  // Both differences are worked out from the counts, not read from the line's stored difference.
  data["difference_old"] = a->countedOld - number(a->line, "products_count");
  data["difference_new"] = a->countedNew - number(a->line, "products_count");
  data["delta"] = a->delta;
  data["on_hand_before"] = a->onHandBefore;
  data["on_hand_after"] = a->onHandBefore + a->delta;
  data["warnings"] = a->warnings;
  data["open_counting_lines"] = 0;
  data["open_counting_sessions"] = Json::array();
  data["price_changes"] = Json::object();
  sendJson(res, 200, Json{{"status", "success"}, {"data", data}});
}

void handleAmend(Server::State &state, const Request &req, Response &res)
{
  Json body;
  auto a = amendmentFor(state, req, res, body);
  if (!a)
    return;
  // Only the JSON value true confirms the warnings; the text "true" or the number 1 does not.
  if (!a->warnings.empty() && body.value("force", Json()) != Json(true)) {
    Json answer = refusal("warnings_not_acknowledged", "This correction has warnings; confirm them and try again.");
    answer["meta"] = Json{{"warnings", a->warnings}};
    sendJson(res, 409, answer);
    return;
  }
  const std::string now = nowText();
  const std::string lineId = text(a->line, "id");
  state.store->transaction([&] {
    const double system = number(a->line, "products_count");
    // The cost sent with the correction applies to the line and the movement; without one the line
    // keeps its own.
    const double cost = body.contains("cost_price") && body["cost_price"].is_number() ? body["cost_price"].get<double>()
                                                                                       : number(a->line, "cost_price");
    Json patch = Json::object();
    patch["products_count_in_stock"] = a->countedNew;
    // With 10 in the system, 9 as the new count and a cost of 4, the difference is -1 and its cost
    // -4.
    patch["difference"] = a->countedNew - system;
    patch["difference_cost"] = (a->countedNew - system) * cost;
    patch["cost_price"] = cost;
    // Only numbers that were sent are copied; the other columns keep their stored values.
    for (const char *key : {"product_packs_count", "product_strips_count", "product_pills_count", "sell_price"})
      if (body.contains(key) && body[key].is_number())
        patch[key] = body[key];
    patch["updated_at"] = now;
    state.backend->patchRow("stocktaking_products", lineId, patch);
    // A correction of prices alone has a delta of 0 and posts no movement, yet the line and the
    // product are still updated.
    if (!a->op.empty() && std::fabs(a->delta) > kEpsilon) {
      Json m = Json::object();
      m["organization_id"] = a->s.org;
      m["organization_product_id"] = a->op;
      m["storage_id"] = a->storage;
      m["stocktaking_id"] = a->s.id;
      m["type"] = a->delta > 0 ? "in" : "out";
      m["quantity"] = decimal(std::fabs(a->delta));
      m["cost_price"] = decimal(cost);
      m["expire_date"] = a->line["expire_date"];
      m["description"] = "Stocktaking amendment " + lineId;
      m["created_at"] = now;
      m["updated_at"] = now;
      state.backend->upsertRow("organization_product_transactions", randomUuid(), m);
    }
    // The product takes a price only if the body carries it; the line's older cost is not pushed
    // onto the product, which may have changed since.
    if (!a->op.empty()) {
      Json prices = Json::object();
      if (body.contains("cost_price") && body["cost_price"].is_number())
        prices["cost_price"] = body["cost_price"];
      if (body.contains("sell_price") && body["sell_price"].is_number())
        prices["sell_price"] = body["sell_price"];
      // Without this check a correction of the count alone would still touch the product's
      // updated_at.
      if (!prices.empty()) {
        prices["updated_at"] = now;
        state.backend->patchRow("organization_products", a->op, prices);
      }
    }
    // Summed after the line was patched and within the same transaction, so the header totals
    // include the corrected difference. COALESCE turns a sum without values into 0.
    const Json totals = state.store->queryOne(
        "SELECT COALESCE(SUM(difference), 0) AS d, COALESCE(SUM(difference_cost), 0) AS c FROM stocktaking_products "
        "WHERE stocktaking_id = ? AND deleted_at IS NULL",
        {a->s.id});
    state.backend->patchRow("stocktakings", a->s.id,
                            Json{{"difference", number(totals, "d")}, {"difference_cost", number(totals, "c")},
                                 {"updated_at", now}});
  });
  state.backend->notifyChanged();
  Json answer = Json::object();
  answer["status"] = "success";
  answer["message"] = localizedMessage("Stocktaking line amended", answerLanguageCode());
  answer["data"] = Json{{"amended", true}, {"rebased_lines", 0}};
  sendJson(res, 200, answer);
}

} // namespace

void installStocktakingRoutes(Server::State &state)
{
  auto &s = state.rest;
  Server::State *st = &state;
  // The handlers read these groups by position: the stocktaking first, the line second. A capture
  // group in restPrefix would shift both. An id cannot contain a slash, so it ends where the
  // action begins.
  const std::string base = state.options.restPrefix + "/v1/stocktakings/([^/]+)/";
  s.Post(base + "approve", [st](const Request &req, Response &res) { handleApprove(*st, req, res); });
  s.Get(base + "unapprove-preview", [st](const Request &req, Response &res) { handlePreview(*st, req, res); });
  s.Post(base + "unapprove", [st](const Request &req, Response &res) { handleUnapprove(*st, req, res); });
  s.Post(base + "products/([^/]+)/amend-preview",
         [st](const Request &req, Response &res) { handleAmendPreview(*st, req, res); });
  s.Post(base + "products/([^/]+)/amend", [st](const Request &req, Response &res) { handleAmend(*st, req, res); });
}

} // namespace standin
