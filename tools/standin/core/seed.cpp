// The seed: a demo pharmacy with its people and catalogue, applied once to an empty store.
//
// Form: {"settings": {"demo_password": text, "demo_sign_in": [e-mails], "user_country": {country}},
//        "accounts": [{"user_id", "email", "password" (optional: settings.demo_password),
//                      "email_verified", "must_change_password", "single_device"}],
//        "tables": {table: [rows with "id"]},       // written in the order given
//        "catalogue": {"organization_id", "storage_id", "products": N,   // generated rows
//                      "scanning_demo": bool},
//        "history": {"organization_id"},                // the generated history of the pharmacy
//        "purchasing_demo": {"organization_id", "storage_id", "cashier_employee_id",
//                            "manager_employee_id"},                     // generated rows
//        "release": {...}, "onboarding": [...], "deletion_reasons": [...]}
#include "server_state.h"

#include "crypto.h"
#include "catalogue_generator.h"
#include "chain_stock.h"

#include <QDate>
#include <QDateTime>
#include "core/config/guest_account.h"

#include <QDebug>

#include <cstdio>
#include <algorithm>
#include <tuple>
#include <vector>

namespace standin {

namespace {

// The fixed time carried by rows that pass through stamp(). Because it never follows the clock,
// the created_at and updated_at of those rows are the same on each build. applySeed reuses it for
// PIN rows and as the age of older chain snapshots.
const char *kSeedTime = "2026-01-01T09:00:00";
// The pictures of the demo pharmacies, served by the stand-in at the dev environment's address.
const char *kMediaBase = "http://127.0.0.1:8787/media/";

// Takes the row by value, so the caller's object stays unstamped and can go on serving as a
// template, as the first organization and the main storage do below. It overwrites any times
// already set, so a row that needs another time has to set it on the result.
Json stamp(Json row)
{
  row["created_at"] = kSeedTime;
  row["updated_at"] = kSeedTime;
  return row;
}

// The generated catalogue and the pharmacy's products as seed tables.
Json catalogueTables(const std::string &orgId, int products, const std::string &seedDay = "2026-01-01")
{
  // seedDay is what batch expiries are counted from. buildDemoSeed leaves it at the default, as it
  // needs no more than the table names from this result.
  CatalogueShape shape;
  shape.products = products;
  shape.organizationId = orgId;
  shape.seedDay = seedDay;
  Json t = Json::object();
  // The generator hands over one row at a time with its table name. Indexing a missing key makes a
  // null value, and push_back turns that into a list, so tables need no preparation and a table
  // without rows has no key at all.
  generateCatalogue(shape, [&t](const std::string &table, Json row) { t[table].push_back(std::move(row)); });
  return t;
}

// The pharmacy's history, as one generator: the walk-in customer of cash sales here; its money (bank
// accounts, opening count, payments) comes from addDemoMoney; stock, purchases and sales join here.
Json historyTables(const std::string &orgId)
{
  Json t = Json::object();
  // The key holds no organization, while the customer id below does. One walk-in user is therefore
  // shared by the walk-in customers of all pharmacies, and applySeed can copy the customer row for
  // another pharmacy without adding a user.
  const std::string guestUser = stableUuid("user:guest");
  Json user = Json::object();
  user["id"] = guestUser;
  user["email"] = kGuestAccountEmail;
  user["name"] = "Walk-in customer";
  user["is_active"] = 1;
  user["status"] = "active";
  t["users"] = Json::array({stamp(user)});
  Json guest = Json::object();
  guest["id"] = stableUuid("customer:guest:" + orgId);
  guest["user_id"] = guestUser;
  guest["organization_id"] = orgId;
  guest["type"] = "personal";
  guest["max_balance_limit"] = 0.0;
  guest["is_active"] = 1;
  t["customers"] = Json::array({stamp(guest)});
  return t;
}

} // namespace

// Builds the whole seed as one JSON value and writes nothing to a store. Rows that are generated
// or dated by the day of seeding are left to applySeed; for them this puts in sections of
// parameters, such as `catalogue` and `history`.
Json buildDemoSeed(int products, const std::string &demoPassword)
{
  // Ids come from readable keys through stableUuid, and references are often made by spelling the
  // key again instead of passing the id along. A key changed in one place must change wherever it
  // is repeated, or the rows no longer join.
  const std::string org = stableUuid("organization:demo");
  const std::string storage = stableUuid("storage:demo:main");
  const std::string manager = stableUuid("user:manager");
  const std::string employee = stableUuid("user:employee");
  const std::string terminal = stableUuid("user:terminal");
  Json seed = Json::object();
  Json settings = Json::object();
  settings["demo_password"] = demoPassword;
  settings["demo_sign_in"] =
      Json::array({"manager@demo.kavelo.test", "employee@demo.kavelo.test", "chain.manager@demo.kavelo.test", "reports@demo.kavelo.test",
                   "student@demo.kavelo.test", "off.student@demo.kavelo.test"});
  // The shared terminal of the demo pharmacy, and the PIN its cashier unlocks it with.
  settings["demo_terminal"] = "terminal@demo.kavelo.test";
  // applySeed looks this e-mail up among the accounts joined to employees and throws when nothing
  // matches, so it must belong to someone who has both an account and an employee row. The PIN is
  // hashed there, not here.
  settings["demo_pins"] = Json::array({Json{{"email", "employee@demo.kavelo.test"}, {"pin", "1234"}}});
  // The country the server gives with every signed-in user: its currency is what amounts carry.
  settings["user_country"] = Json{{"id", stableUuid("country:demo")}, {"name", "Palestine"},  {"iso_code", "PSE"},
                                  {"iso_code_2", "PS"},               {"phone_code", "+970"}, {"currency", "ILS"},
                                  {"icon", "\u20aa"},                 {"tax_percentage", 0},  {"created_at", "2026-01-01T09:00:00"}};
  seed["settings"] = settings;
  Json accounts = Json::array();
  const std::string chainManager = stableUuid("user:chain-manager");
  // A clerk who sees the item and sales reports without cost prices.
  const std::string reports = stableUuid("user:reports");
  // No password is set on these entries, so applySeed gives them settings.demo_password. The flags
  // left out, must_change_password and single_device, are read there as false. Each id must also
  // appear among the users below.
  for (auto [id, email] : {std::pair{manager, "manager@demo.kavelo.test"}, {employee, "employee@demo.kavelo.test"},
                           {chainManager, "chain.manager@demo.kavelo.test"}, {terminal, "terminal@demo.kavelo.test"},
                           {reports, "reports@demo.kavelo.test"}}) {
    Json a = Json::object();
    a["user_id"] = id;
    a["email"] = email;
    a["email_verified"] = true;
    accounts.push_back(a);
  }
  seed["accounts"] = accounts;

  Json tables = Json::object();
  Json users = Json::array();
  // Appends to the local list, which is copied into `tables` once all users are in; a call made
  // after that copy would be lost. id_number starts from a separate base for staff, customers and
  // suppliers, so the ranges do not meet.
  auto user = [&](const std::string &id, const std::string &name, const std::string &email, long long idNumber) {
    Json u = Json::object();
    u["id"] = id;
    u["email"] = email;
    u["is_active"] = 1;
    u["status"] = "active";
    u["id_number"] = idNumber;
    u["name"] = name;
    u["language"] = "ar";
    u["email_verified_at"] = kSeedTime;
    users.push_back(stamp(u));
  };
  user(manager, "Demo Manager", "manager@demo.kavelo.test", 1000000001);
  user(employee, "Demo Cashier", "employee@demo.kavelo.test", 1000000002);
  user(chainManager, "Demo Chain Manager", "chain.manager@demo.kavelo.test", 1000000003);
  user(terminal, "Demo Terminal", "terminal@demo.kavelo.test", 1000000004);
  user(reports, "Demo Reports Clerk", "reports@demo.kavelo.test", 1000000005);
  // Keys count from 0 and visible names from 1: i = 0 gives the key "user:customer:0", the name
  // "Customer 1" and the id number 2000000001. The customer rows further down rebuild the
  // zero-based key, so the two loops must cover the same indexes.
  for (int i = 0; i < 5; ++i)
    user(stableUuid("user:customer:" + std::to_string(i)), "Customer " + std::to_string(i + 1),
         "customer" + std::to_string(i + 1) + "@demo.kavelo.test", 2000000001 + i);
  // The three suppliers of the purchase history, by their trade names.
  static const char *const kSupplierNames[] = {"شركة دار الدواء للتوزيع", "MedLink Distribution", "مستودع الحياة الطبي"};
  for (int i = 0; i < 3; ++i)
    user(stableUuid("user:supplier:" + std::to_string(i)), kSupplierNames[i], "supplier" + std::to_string(i + 1) + "@demo.kavelo.test",
         3000000001 + i);
  tables["users"] = users;

  Json o = Json::object();
  o["id"] = org;
  o["manager_id"] = manager;
  o["name"] = "Kavelo Demo Pharmacy";
  o["email"] = "pharmacy@demo.kavelo.test";
  o["type"] = "pharmacy";
  o["address"] = "1 Demo Street";
  o["phone_num_1"] = "+966500000000";
  o["is_active"] = 1;
  o["multi_storage_enabled"] = 1;
  o["chain_transfer_enabled"] = 0;
  o["students_enabled"] = 0;
  o["customer_user_edit_enabled"] = 1;
  o["cash_opening_balance"] = 0.0;
  o["timezone"] = "Asia/Riyadh";
  // Two quick-sale pages of the point of sale, by product name; the other eight pages are empty.
  o["fast_sailing_products"] =
      Json({{"1", Json::array({"Kavelo Demo Cold Relief 200/30 Tablets", "Kavelo Demo Sinus Ease 200/30 Tablets",
                               "Kavelo Demo Cold Relief 200/30 Syrup", "Kavelo Demo Two Batches"})},
            {"2", Json::array({"Kavelo Demo Shared Code Tablets (carried)", "Kavelo Demo Twin Code Tablets"})}})
          .dump();
  o["logo"] = std::string(kMediaBase) + "logo-demo.png";
  Json organizations = Json::array({stamp(o)});
  // A demo chain: two sibling pharmacies of one manager with chain transfers on; the north branch
  // keeps several storages.
  struct Branch {
    // `key` is part of the branch's ids, e-mail and logo file name. It is spelled out again as
    // "north" and "south" in later sections, so it cannot be changed here alone.
    const char *key, *name;
    // Serves both as the column value and as the switch for the extra storages, the larger share
    // of the catalogue and the below-zero example.
    int multiStorage;
  };
  const std::vector<Branch> branches{{"north", "Kavelo Chain North", 1}, {"south", "Kavelo Chain South", 0}};
  for (const Branch &b : branches) {
    // Starts from the demo pharmacy's row, so address, phone, time zone and the other settings
    // carry over unless replaced here. The quick-sale pages are dropped because they name products
    // of the demo pharmacy's own catalogue.
    Json c = o;
    c.erase("fast_sailing_products");
    c["id"] = stableUuid(std::string("organization:chain:") + b.key);
    c["manager_id"] = chainManager;
    c["name"] = b.name;
    c["email"] = std::string(b.key) + "@demo.kavelo.test";
    c["logo"] = std::string(kMediaBase) + "logo-" + b.key + ".png";
    c["multi_storage_enabled"] = b.multiStorage;
    c["chain_transfer_enabled"] = 1;
    organizations.push_back(stamp(c));
  }
  tables["organizations"] = organizations;

  Json st = Json::object();
  st["id"] = storage;
  st["organization_id"] = org;
  st["name"] = "Main storage";
  st["code"] = "MAIN";
  st["type"] = "main";
  st["is_main"] = 1;
  st["is_active"] = 1;
  // The copy also takes is_main = 1 from the main storage, so that flag must be cleared along with
  // the new id; otherwise the pharmacy would have two main storages.
  Json fridge = st;
  fridge["id"] = stableUuid("storage:demo:fridge");
  fridge["name"] = "Pharmacy fridge";
  fridge["code"] = "FR";
  fridge["type"] = "fridge";
  fridge["is_main"] = 0;
  Json storages = Json::array({stamp(st), stamp(fridge)});
  for (const Branch &b : branches) {
    const std::string branchOrg = stableUuid(std::string("organization:chain:") + b.key);
    // Name, code, type and is_main come from the demo pharmacy's main storage. The id and the
    // owner are what must differ.
    Json m = st;
    m["id"] = stableUuid(std::string("storage:chain:") + b.key + ":main");
    m["organization_id"] = branchOrg;
    storages.push_back(stamp(m));
    if (!b.multiStorage)
      continue;
    // The back warehouse, the fridge, and a shelf no longer used (its id fixed when it was first written).
    for (auto [code, name, type, active, fixedId] :
         {std::tuple{"WH", "Back warehouse", "warehouse", 1, ""}, {"FR", "Fridge", "fridge", 1, ""},
          {"SH", "Old shelf", "shelf", 0, "6aa70bc7-1562-5006-8c45-4885e032f7bf"}}) {
      Json extra = Json::object();
      // An entry with a fixed id uses it as it stands, and one without gets an id derived from
      // branch and code. The fixed id does not contain the branch, so a second branch with several
      // storages would write its shelf over the first one's unless it got another id.
      extra["id"] = *fixedId ? std::string(fixedId) : stableUuid(std::string("storage:chain:") + b.key + ":" + code);
      extra["organization_id"] = branchOrg;
      extra["name"] = name;
      extra["code"] = code;
      extra["type"] = type;
      extra["is_main"] = 0;
      extra["is_active"] = active;
      storages.push_back(stamp(extra));
    }
  }
  tables["organization_storages"] = storages;

  Json employees = Json::array();
  // The employee id depends on the user alone, so this suits people employed by one pharmacy. The
  // organization is the demo pharmacy in each call. Permissions are stored as JSON text, not as a
  // nested list.
  auto emp = [&](const std::string &userId, const char *type, Json permissions, int isTerminal = 0) {
    Json e = Json::object();
    e["id"] = stableUuid("employee:" + userId);
    e["organization_id"] = org;
    e["user_id"] = userId;
    e["type"] = type;
    e["salary_amount"] = 0.0;
    e["max_balance_limit"] = 0.0;
    e["is_active"] = 1;
    e["permissions"] = permissions.dump();
    e["is_terminal"] = isTerminal;
    employees.push_back(stamp(e));
  };
  emp(manager, "manager", Json::array());
  // The permission keys the drawer checks: the cashier sells, takes payments and sees customers and items.
  emp(employee, "employee", Json::array({"pos", "payment", "customers", "items"}));
  emp(terminal, "employee", Json::array(), 1);
  emp(reports, "employee", Json::array({"reports", "reports_sales", "reports_items", "hide_cost_prices"}));
  for (const Branch &b : branches) {
    Json e = Json::object();
    const std::string branchOrg = stableUuid(std::string("organization:chain:") + b.key);
    // The chain manager is employed by both branches, so the organization is part of the key here;
    // with the shorter key used by emp() the second row would take the first one's id. The
    // stocktaking section rebuilds this longer key.
    e["id"] = stableUuid("employee:" + chainManager + ":" + branchOrg);
    e["organization_id"] = branchOrg;
    e["user_id"] = chainManager;
    e["type"] = "manager";
    e["salary_amount"] = 0.0;
    e["max_balance_limit"] = 0.0;
    e["is_active"] = 1;
    e["permissions"] = "[]";
    e["is_terminal"] = 0;
    employees.push_back(stamp(e));
  }
  tables["employees"] = employees;

  Json customers = Json::array(), suppliers = Json::array();
  for (int i = 0; i < 5; ++i) {
    Json c = Json::object();
    c["id"] = stableUuid("customer:" + std::to_string(i));
    c["user_id"] = stableUuid("user:customer:" + std::to_string(i));
    c["organization_id"] = org;
    // One type per customer, indexed by the loop counter, so the list must grow with the loop's
    // limit.
    static const char *const kTypes[] = {"personal", "company", "insurance_company", "organization", "personal"};
    c["type"] = kTypes[i];
    c["max_balance_limit"] = 500.0;
    c["is_active"] = 1;
    // A single digit completes the number: i = 0 ends in 100 and i = 4 in 104. From i = 10 on the
    // number would become one digit longer.
    c["phone_num_1"] = "+96650000010" + std::to_string(i);
    customers.push_back(stamp(c));
  }
  for (int i = 0; i < 3; ++i) {
    Json s = Json::object();
    s["id"] = stableUuid("supplier:" + std::to_string(i));
    s["user_id"] = stableUuid("user:supplier:" + std::to_string(i));
    s["organization_id"] = org;
    s["commercial_type"] = "company";
    s["max_balance_limit"] = 0.0;
    s["is_active"] = 1;
    suppliers.push_back(stamp(s));
  }
  tables["customers"] = customers;
  tables["suppliers"] = suppliers;
  Json allergies = Json::array();
  for (const char *name : {"Penicillin", "Sulfa drugs", "Aspirin"}) {
    Json a = Json::object();
    a["id"] = stableUuid(std::string("allergy:") + name);
    a["name"] = name;
    allergies.push_back(stamp(a));
  }
  tables["allergies"] = allergies;
  // A few master banks: the shared list the pharmacy's accounts are opened at.
  Json banks = Json::array();
  for (const char *title : {"Arab Bank", "Bank of Palestine", "Cairo Amman Bank", "Quds Bank"}) {
    Json b = Json::object();
    b["id"] = stableUuid(std::string("bank:") + title);
    b["title"] = title;
    banks.push_back(stamp(b));
  }
  tables["banks"] = banks;
  // The demo pharmacy's catalogue is generated when the seed is applied (its `catalogue` key), so that
  // batch expiries keep their places; its tables here hold only the chain's rows.
  const Json cat = catalogueTables(org, products);
  // Gives each generated table an empty list. This replaces whatever the key held, so it must stay
  // ahead of the branch loop and the single products added after it.
  for (auto it = cat.begin(); it != cat.end(); ++it)
    tables[it.key()] = Json::array();
  // The chain branches keep part of the catalogue, the north branch 40 products and the south 20 of
  // them, each product in two batches with opening stock per batch in the main storage.
  Json movements = Json::array();
  for (const Branch &b : branches) {
    CatalogueShape shape;
    // With carried set to the same number, the branch carries all the products its shape
    // generates: 40 for the north and 20 for the south. At two batches each that makes 80 and 40
    // batches.
    shape.products = b.multiStorage ? 40 : 20;
    shape.carried = shape.products;
    shape.batchesPerProduct = 2;
    shape.organizationId = stableUuid(std::string("organization:chain:") + b.key);
    // The generator emits other tables too, and those rows are dropped here. Product ids take no
    // organization, as catalogueProductId shows, so the shared product rows can be left to the
    // demo pharmacy's catalogue when the seed is applied.
    generateCatalogue(shape, [&tables](const std::string &table, Json row) {
      if (table == "organization_products" || table == "product_batches")
        tables[table].push_back(std::move(row));
    });
    // Movements are collected in their own list instead of in `tables`, so that the chain
    // transfers below can work on the same list before it is stored. No second storage is passed
    // for a branch.
    generateOpeningStock(shape, stableUuid(std::string("storage:chain:") + b.key + ":main"), std::string(),
                         [&movements](const std::string &, Json row) { movements.push_back(std::move(row)); });
    if (b.multiStorage) {
      // One product sold from the main storage past its stock while the back warehouse holds more:
      // the main storage stands below zero though the pharmacy's total is positive.
      const int product = 3;
      // Here `storage` is the short key "main" or "WH" and hides the demo pharmacy's storage id.
      // The two rows move the main storage by -40 and the pharmacy's total by -10. With no other
      // movements, the example holds while the product's opening stock in the main storage is
      // above 10 and below 40.
      for (auto [storage, type, qty] : {std::tuple{"main", "out", "40"}, {"WH", "in", "30"}}) {
        Json mv = Json::object();
        mv["id"] = stableUuid(std::string("chain:north:main_below_zero:") + storage);
        mv["organization_id"] = shape.organizationId;
        mv["organization_product_id"] = catalogueOrganizationProductId(shape.organizationId, product);
        mv["storage_id"] = stableUuid(std::string("storage:chain:") + b.key + ":" + storage);
        // Both rows name the same batch, so the shortage in one storage and the surplus in the
        // other concern the same goods.
        mv["batch_id"] = catalogueBatchId(shape.organizationId, product, 1);
        mv["type"] = type;
        mv["quantity"] = qty;
        mv["cost_price"] = "4.00";
        mv["description"] = std::string(type) == "out" ? "Sold before the storage count" : kOpeningStockNote;
        Json stamped = stamp(mv);
        // Set after stamp(), which would otherwise put the seed time back. Both rows fall one day
        // after it.
        stamped["created_at"] = stamped["updated_at"] = "2026-01-02T09:00:00.000";
        movements.push_back(std::move(stamped));
      }
    }
  }
  addDemoChainTransfers(tables, movements, chainManager);
  addNorthStorageTransfers(tables, movements);
  // Copies the list, so the transfer helpers above must have finished: a movement added to
  // `movements` after this line would not reach the seed.
  tables["organization_product_transactions"] = movements;
  // A product that the south branch created and that is still under review: the stand-in holds it
  // and streams it to the south branch alone (the bucket rule of products under review), so that
  // its barcode is owned on the server but cannot be bound on the demo pharmacy's devices.
  {
    const std::string southOrg = stableUuid("organization:chain:south");
    Json p = Json::object();
    p["id"] = stableUuid("product:under_review:south");
    p["name"] = "Kavelo Demo Under Review Drops";
    p["bar_code"] = "6299990000990";
    p["product_strips_count"] = 1;
    p["product_pills_count"] = 1;
    p["is_active"] = 0;
    p["status"] = "pending";
    // The generated product rows are not in this list; they are written when the seed is applied.
    // This one is inactive and pending, and it gets no batch and no stock movement here.
    tables["products"].push_back(stamp(p));
    Json op = Json::object();
    op["id"] = stableUuid("organization_product:under_review:south");
    op["organization_id"] = southOrg;
    op["product_id"] = p["id"];
    op["cost_price"] = 3.5;
    op["sell_price"] = 5.0;
    tables["organization_products"].push_back(stamp(op));
  }
  // A catalogue edit of one demo product that the pharmacy proposed and that still waits for
  // review: the catalogue marks the product and the product dialog shows the banner.
  {
    Json r = Json::object();
    r["id"] = stableUuid("product_change_request:demo:1");
    // Points at the first generated product, whose row is not changed here. The payloads are typed
    // in by hand, not read from the product: the request asks for 3 strips instead of 2 and for a
    // description where there was none.
    r["product_id"] = catalogueProductId(0);
    r["organization_id"] = org;
    r["requested_by"] = manager;
    r["kind"] = "update";
    r["before_payload"] = Json{{"product_strips_count", 2}, {"description", nullptr}}.dump();
    r["after_payload"] = Json{{"product_strips_count", 3}, {"description", "Film-coated tablets"}}.dump();
    // Names the same fields as the two payloads. A field added to the payloads belongs in this
    // list as well.
    r["changed_fields"] = Json::array({"product_strips_count", "description"}).dump();
    r["status"] = "pending";
    tables["product_change_requests"].push_back(stamp(r));
  }
  // These helpers extend `tables` in place, so they run after the people and organizations are in
  // it and before it is copied into the seed.
  addDemoMoney(tables, org, manager);
  addDemoCustomers(tables, org, manager, employee);
  addDemoEmployees(tables, org, manager);
  addDemoSupplierReports(tables, org, products, employee, storage);
  seed["tables"] = tables;
  Json catalogue = Json::object();
  catalogue["organization_id"] = org;
  catalogue["storage_id"] = storage;
  // The fridge's id, made again from its key. applySeed passes it to the opening stock generator
  // as the second storage.
  catalogue["second_storage_id"] = stableUuid("storage:demo:fridge");
  catalogue["products"] = products;
  catalogue["scanning_demo"] = true;
  seed["catalogue"] = catalogue;
  // Holds the manager's user id, whereas the purchasing section below wants employee ids. Without
  // a manager here, applySeed leaves out the demo payments and the owed expenses.
  seed["history"] = {{"organization_id", org}, {"manager_user_id", manager}};
  Json purchasing = Json::object();
  purchasing["organization_id"] = org;
  purchasing["storage_id"] = storage;
  // Spells the key the same way as emp() does, which is what makes it point at the cashier's
  // employee row.
  purchasing["cashier_employee_id"] = stableUuid("employee:" + employee);
  purchasing["manager_employee_id"] = stableUuid("employee:" + manager);
  Json historySuppliers = Json::array();
  for (int i = 0; i < 3; ++i)
    historySuppliers.push_back(Json{{"id", stableUuid("supplier:" + std::to_string(i))}, {"name", kSupplierNames[i]}});
  purchasing["history_suppliers"] = historySuppliers;
  seed["purchasing_demo"] = purchasing;
  seed["manual_invoices_demo"] = manualInvoicesDemoSection(org);
  Json stocktaking = Json::object();
  stocktaking["organization_id"] = org;
  // Taken from the purchasing section, which must be filled before this point.
  stocktaking["cashier_employee_id"] = purchasing["cashier_employee_id"];
  stocktaking["manager_employee_id"] = purchasing["manager_employee_id"];
  stocktaking["storage_id"] = storage;
  stocktaking["second_storage_id"] = stableUuid("storage:demo:fridge");
  const std::string north = stableUuid("organization:chain:north");
  stocktaking["chain_organization_id"] = north;
  stocktaking["chain_storage_ids"] = Json::array({stableUuid("storage:chain:north:main"), stableUuid("storage:chain:north:WH")});
  stocktaking["chain_employee_id"] = stableUuid("employee:" + chainManager + ":" + north);
  seed["stocktaking_demo"] = stocktaking;
  seed["notifications_demo"] = {{"organization_id", org}, {"manager_user_id", manager}, {"cashier_user_id", employee},
                                {"chain_manager_user_id", chainManager}};

  // Kept as one JSON document: applySeed stores its text in st_meta under the section's name, and
  // does the same with the onboarding pages and the deletion reasons.
  seed["release"] = Json::parse(R"({"has_update":false,"force_update":false,"latest":null,
    "maintenance":{"enabled":false,"message":null},"edit_requests":{"enabled":true}})");
  // The onboarding pages, each with its picture (served from the seed's media folder).
  Json pages = Json::array();
  const struct {
    const char *image;
    // Each maps a language code to its text, so a page carries all its translations and none is
    // chosen here.
    Json title, description;
  } onboarding[] = {
      {"onboarding1.png",
       {{"ar", "اطلب الأدوية من الموردين بثوانٍ"}, {"en", "Order medicines from suppliers in seconds"},
        {"tr", "Tedarikçilerden saniyeler içinde ilaç sipariş edin"}},
       {{"ar", "أنشئ طلبات شراء مباشرة من النظام،\nوتابع حالتها لحين التسليم بدون فوضى أو تأخير."},
        {"en", "Create purchase orders directly from the system,\nand track their status until delivery — without chaos or delay."},
        {"tr", "Satın alma siparişlerini doğrudan sistemden oluşturun,\nve teslimata kadar durumunu takip edin — kaos veya gecikme olmadan."}}},
      {"onboarding2.png",
       {{"ar", "تابع مخزون أدويتك لحظة بلحظة"}, {"en", "Track your medicine stock in real time"},
        {"tr", "İlaç stoğunuzu gerçek zamanlı takip edin"}},
       {{"ar", "راقب الكميات، تواريخ الانتهاء، وتلقَّ التنبيهات التلقائية قبل نفادها — كل ذلك من مكان واحد."},
        {"en", "Monitor quantities, expiration dates, and get automatic alerts before running out — all in one place."},
        {"tr", "Miktarları, son kullanma tarihlerini izleyin ve tükenmeden önce otomatik uyarılar alın — hepsi tek bir yerde."}}},
      {"onboarding3.png",
       {{"ar", "سجّل عمليات البيع بسهولة وبدقة"}, {"en", "Record sales operations easily and accurately"},
        {"tr", "Satış işlemlerini kolayca ve doğru şekilde kaydedin"}},
       {{"ar", "أضف الأدوية المباعة بسرعة مع حساب تلقائي للربح\nوالخسارة وتنبيهات في حال التسعير غير المناسب."},
        {"en", "Quickly add sold medicines with automatic profit\nand loss calculation and alerts for inappropriate pricing."},
        {"tr", "Satılan ilaçları hızlıca ekleyin, otomatik kâr\nve zarar hesaplaması ve uygunsuz fiyatlandırma için uyarılar alın."}}},
  };
  int order = 1;
  for (const auto &page : onboarding) {
    Json p = Json::object();
    // `{host}` is written literally and stays unfilled in the seed, unlike the logo addresses,
    // which are complete already.
    p["image"] = std::string("{host}/media/") + page.image;
    p["title"] = page.title;
    p["description"] = page.description;
    p["order"] = order++;
    pages.push_back(p);
  }
  seed["onboarding"] = pages;
  seed["deletion_reasons"] = Json::parse(R"([
    {"id":1,"uuid":null,"name":{"en":"I no longer need the account","ar":"لم أعد بحاجة إلى الحساب"},"key":"not_needed","is_active":true,"order":1},
    {"id":2,"uuid":null,"name":{"en":"I have another account","ar":"لدي حساب آخر"},"key":"duplicate","is_active":true,"order":2},
    {"id":3,"uuid":null,"name":{"en":"Other","ar":"أخرى"},"key":"other_reason","is_active":true,"order":3}])");
  return seed;
}

// Writes the seed in order of dependence: plain rows first, then the generated catalogue, history
// and purchases, then the helpers that work on the store, then accounts, PINs and snapshots.
// Sections that are absent are skipped, while malformed tables, short passwords and PINs without
// an employee throw.
void applySeed(Server::State &state, const Json &seed)
{
  const Json settings = seed.value("settings", Json::object());
  // Empty when the seed gives none. Each account must then bring its own password, or the length
  // check below stops the seeding.
  const std::string demoPassword = settings.value("demo_password", std::string());
  state.store->transaction([&] {
    // The contains() test must come first here and in the sections below: these values are const,
    // and the const operator[] may not be used with a key that is missing.
    if (settings.contains("user_country") && settings["user_country"].is_object())
      state.store->exec("INSERT OR REPLACE INTO st_meta(key, value) VALUES ('user_country', ?)", {settings["user_country"].dump()});
    if (seed.contains("tables") && seed["tables"].is_object()) {
      for (auto it = seed["tables"].begin(); it != seed["tables"].end(); ++it) {
        if (!it.value().is_array())
          throw std::runtime_error("seed table " + it.key() + " is not a list");
        for (const auto &row : it.value()) {
          // Rows are stored under a text id, so a missing or numeric id is refused with the
          // table's name, before the conversion below would fail without saying where.
          if (!row.is_object() || !row.contains("id") || !row["id"].is_string())
            throw std::runtime_error("a seed row of " + it.key() + " has no text id");
          state.backend->upsertRow(it.key(), row["id"].get<std::string>(), row);
        }
      }
    }
    if (seed.contains("catalogue") && seed["catalogue"].is_object()) {
      // Generated at the seeding day, so that batch expiries keep their places (expired, within 30
      // and 90 days, later) whenever the seed is applied.
      const Json &c = seed["catalogue"];
      CatalogueShape shape;
      shape.products = c.value("products", 0);
      shape.organizationId = c.value("organization_id", std::string());
      shape.seedDay = QDate::currentDate().toString(Qt::ISODate).toStdString();
      shape.scanningDemo = c.value("scanning_demo", false);
      // Writes each generated row straight to the backend instead of collecting it in tables
      // first. The generators must therefore give each row a text id.
      const auto upsert = [&state](const std::string &table, Json row) {
        state.backend->upsertRow(table, row["id"].get<std::string>(), row);
      };
      generateCatalogue(shape, upsert);
      // Runs after the catalogue is stored, so the movements follow the products and batches they
      // belong to. Without a storage the products simply have no opening stock.
      if (c.contains("storage_id"))
        generateOpeningStock(shape, c.value("storage_id", std::string()), c.value("second_storage_id", std::string()),
                             upsert);
    }
    if (seed.contains("history") && seed["history"].is_object()) {
      const std::string org = seed["history"].value("organization_id", std::string());
      // The helpers that follow add to this one value, and nothing of it is stored until the loop
      // after them. A helper can find rows of an earlier one here, but not yet in the store.
      Json tables = historyTables(org);
      // Every pharmacy of the seed has its walk-in customer.
      if (seed.contains("tables") && seed["tables"].contains("organizations"))
        for (const auto &o : seed["tables"]["organizations"]) {
          const std::string other = o.value("id", std::string());
          // The history's own pharmacy is skipped because historyTables has already made its
          // walk-in customer.
          if (other.empty() || other == org)
            continue;
          Json guest = tables["customers"].front();
          // The same key form as in historyTables, so the id depends on the pharmacy and not on
          // which one the row was copied from. The user id stays the shared one.
          guest["id"] = stableUuid("customer:guest:" + other);
          guest["organization_id"] = other;
          tables["customers"].push_back(guest);
        }
      // The sales are built from the catalogue section, so they are added only when that catalogue
      // belongs to the pharmacy whose history this is.
      if (seed.contains("catalogue") && seed["catalogue"].is_object() &&
          seed["catalogue"].value("organization_id", std::string()) == org)
        addDemoSales(tables, seed["catalogue"], QDateTime::currentDateTime());
      addProfitDemo(tables, org, QDate::currentDate());
      const std::string historyManager = seed["history"].value("manager_user_id", std::string());
      if (!historyManager.empty())
        addDemoPayments(tables, org, historyManager);
      addCreditLimitDemo(tables, seed.value("tables", Json::object()), org);
      addDemoFinance(tables, seed.value("tables", Json::object()), org, historyManager);
      addDemoZakat(tables, QDate::currentDate());
      addStatementDemoCustomers(tables, org);
      addStatementCardPayment(tables, org);
      addCustomerReportsDemo(tables, org, historyManager, QDate::currentDate());
      addExpenseReportDemo(tables, org, historyManager, QDate::currentDate());
      addDemoEmployeeReports(tables, seed.value("tables", Json::object()), org, QDateTime::currentDateTime());
      for (auto it = tables.begin(); it != tables.end(); ++it)
        for (const auto &row : it.value())
          state.backend->upsertRow(it.key(), row["id"].get<std::string>(), row);
      // Expenses still owed are dated from the seeding day, so that they stay ahead of it.
      const std::string manager = seed["history"].value("manager_user_id", std::string());
      if (!manager.empty())
        for (const auto &row : owedDemoExpenses(org, manager, QDateTime::currentDateTime()))
          state.backend->upsertRow("expenses", row["id"].get<std::string>(), row);
    }
    if (seed.contains("purchasing_demo") && seed["purchasing_demo"].is_object()) {
      const Json catalogue = seed.value("catalogue", Json::object());
      Json purchasing = purchasingDemoTables(seed["purchasing_demo"]);
      // Must come before the loop, whose braced list copies `purchasing` as it stands at that
      // moment.
      addStatementDemoSuppliers(purchasing, seed["purchasing_demo"]);
      for (const Json &tables : {purchasing, costHistoryTables(seed["purchasing_demo"]),
                                 purchaseHistoryDemoTables(seed["purchasing_demo"], catalogue, QDateTime::currentDateTime())})
        for (auto it = tables.begin(); it != tables.end(); ++it)
          for (const auto &row : it.value())
            state.backend->upsertRow(it.key(), row["id"].get<std::string>(), row);
    }
    // Works on the store, not on tables in memory, so it has to follow the loop that writes the
    // cost history.
    if (seed.contains("purchasing_demo") && seed["purchasing_demo"].is_object())
      alignCostHistoryProducts(state, seed["purchasing_demo"]);
    // This helper and the ones after it also receive the state instead of a table list, so they
    // stand after the catalogue, history and purchases have been written.
    if (seed.contains("stocktaking_demo") && seed["stocktaking_demo"].is_object())
      addDemoStocktakings(state, seed["stocktaking_demo"]);
    if (seed.contains("stocktaking_demo") && seed["stocktaking_demo"].is_object())
      addDemoStockReports(state, seed["stocktaking_demo"], QDateTime::currentDateTime());
    if (seed.contains("stocktaking_demo") && seed["stocktaking_demo"].is_object())
      addDemoItemMovementSales(state, seed["stocktaking_demo"], QDateTime::currentDateTime());
    if (seed.contains("notifications_demo") && seed["notifications_demo"].is_object())
      addDemoNotifications(state, seed["notifications_demo"]);
    for (const auto &a : seed.value("accounts", Json::array())) {
      std::string password = a.value("password", demoPassword);
      // Counts bytes, not characters, so a password in a non-Latin script can pass with fewer than
      // eight letters. It checks an account's own password as well as the shared one.
      if (password.size() < 8)
        throw std::runtime_error("the seed password of " + a.value("email", std::string()) +
                                 " is missing or shorter than 8 characters");
      // A plain INSERT, unlike the upserts of the other rows, which fits a seed applied once to an
      // empty store. at() makes an account without a user id or e-mail throw, while missing flags
      // are stored as 0.
      state.store->exec("INSERT INTO st_accounts(user_id, email, password_hash, email_verified, must_change_password, "
                        "single_device) VALUES (?, ?, ?, ?, ?, ?)",
                        {a.at("user_id"), a.at("email"), makePasswordHash(password, state.options.passwordIterations),
                         a.value("email_verified", false) ? 1 : 0, a.value("must_change_password", false) ? 1 : 0,
                         a.value("single_device", false) ? 1 : 0});
    }
    // The demo PINs of shared terminals: an employee (by e-mail) with the PIN it unlocks a terminal with.
    for (const auto &p : settings.value("demo_pins", Json::array())) {
      // Joins through st_accounts, so the accounts must be in already. LIMIT 1 means that someone
      // employed by several pharmacies gets a PIN for just one of those employee rows.
      Json e = state.store->queryOne("SELECT e.id, e.organization_id FROM employees e JOIN st_accounts a ON a.user_id = e.user_id "
                                     "WHERE a.email = ? AND e.deleted_at IS NULL LIMIT 1",
                                     {p.value("email", std::string())});
      if (e.is_null())
        throw std::runtime_error("the seed PIN of " + p.value("email", std::string()) + " names no employee");
      Json row = Json::object();
      row["organization_id"] = e["organization_id"];
      row["employee_id"] = e["id"];
      row["pin_hash"] = makePasswordHash(p.value("pin", std::string()), state.options.pinIterations);
      row["created_at"] = kSeedTime;
      row["updated_at"] = kSeedTime;
      // The id is derived from the employee's id, which leaves one PIN row per employee: a second
      // PIN for the same person in the list would land on the same row.
      state.backend->upsertRow("terminal_pins", stableUuid("terminal_pin:" + e["id"].get<std::string>()), row);
    }
    if (seed.contains("manual_invoices_demo") && seed["manual_invoices_demo"].is_object())
      seedManualInvoices(state, seed["manual_invoices_demo"]);
    addDemoStudents(state, seed);
    // The chain's snapshots differ in age: the north branch's are fresh, the others' from the seed day.
    const long long applied = static_cast<long long>(QDateTime::currentSecsSinceEpoch());
    // Reads the organizations back from the store, so this covers all that are there and not
    // deleted. It comes after the stock has been written, since a snapshot taken earlier would
    // miss later movements.
    for (const auto &o : state.store->query("SELECT id, name FROM organizations WHERE deleted_at IS NULL")) {
      // The branch is recognised by its name, not its id. Renaming it in buildDemoSeed without
      // changing this text would give it the old snapshot time like the others.
      const bool north = o.contains("name") && o["name"].is_string() && o["name"].get<std::string>() == "Kavelo Chain North";
      // Three minutes before the seeding: if `applied` is 1800000000, the snapshot is dated
      // 1799999820.
      const std::string at = north ? isoUtc(applied - 180) : std::string(kSeedTime);
      refreshChainStockSnapshot(*state.store, *state.backend, o["id"].get<std::string>(), at);
    }
    seedHomeFeed(state, QDate::currentDate());
    // Each section is stored as its JSON text whatever its shape, an object or a list. One that
    // the seed leaves out writes nothing.
    for (const char *key : {"release", "onboarding", "deletion_reasons"}) {
      if (seed.contains(key))
        state.store->exec("INSERT OR REPLACE INTO st_meta(key, value) VALUES (?, ?)", {key, seed[key].dump()});
    }
  });
}

} // namespace standin
