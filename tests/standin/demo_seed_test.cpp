// The demo pharmacy a newcomer meets through scripts/run: its accounts, keys, terminal and pictures.

#include "standin_fixture.h"

#include "crypto.h"

#include <syncdb/schema.h>

#include <QDate>
#include <QDateTime>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace {

class DemoSeedTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    standin::Options o;
    o.dataDir = dir.filePath("data").toStdString();
    o.seedFile = KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json";
    // Every test starts its own server, so any hashing done at the start is paid for each time;
    // low counts keep that short.
    o.passwordIterations = 1000;
    o.pinIterations = 1000;
    server = std::make_unique<standin::Server>(o);
    // The wait below takes any answer, a 404 included, as proof that the server listens. It gives
    // up without an error after 200 tries with 10 ms between them, about two seconds plus the time
    // of the requests.
    server->start();
    // Stopped before it listens, the server would never stop: wait until it answers.
    for (int i = 0; i < 200 && !get("/media/none.png"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Uses a new client for each request. The result is false when no answer came at all, so callers
  // test it before they read the status.
  httplib::Result get(const std::string &path, const httplib::Headers &headers = {})
  {
    httplib::Client c("127.0.0.1", server->restPort());
    return c.Get(path.c_str(), headers);
  }
  // Declared before the server: members are destroyed in reverse order, so the server is gone
  // before its data folder is removed.
  QTemporaryDir dir;
  std::unique_ptr<standin::Server> server;
};

} // namespace

TEST_F(DemoSeedTest, TheCashierHoldsTheKeysTheDrawerChecksAndUnlocksTheTerminalWithItsPin)
{
  // The id is built in two steps: the user's id comes from "user:employee", and the employee's id
  // from "employee:" followed by that user id.
  const std::string cashier = standin::stableUuid("employee:" + standin::stableUuid("user:employee"));
  const Json employee = server->row("employees", cashier);
  ASSERT_FALSE(employee.is_null());
  // The permissions column holds a JSON array as text, so it needs a parse of its own.
  const Json keys = Json::parse(employee["permissions"].get<std::string>());
  for (const char *key : {"pos", "payment", "customers", "items"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), Json(key)), keys.end()) << key;

  // The terminal is an employees row as well, told apart by is_terminal.
  const Json terminal = server->row("employees", standin::stableUuid("employee:" + standin::stableUuid("user:terminal")));
  ASSERT_FALSE(terminal.is_null());
  EXPECT_EQ(terminal["is_terminal"], 1);
  // The PIN row is keyed by the cashier's id, not the terminal's: the PIN belongs to the person
  // who unlocks.
  const Json pin = server->row("terminal_pins", standin::stableUuid("terminal_pin:" + cashier));
  ASSERT_FALSE(pin.is_null());
  EXPECT_TRUE(standin::verifyPasswordHash("1234", pin["pin_hash"].get<std::string>()));
  EXPECT_EQ(pin["organization_id"], employee["organization_id"]);
}

TEST_F(DemoSeedTest, TheReportsClerkSeesItemAndSalesReportsWithoutCostPrices)
{
  const Json clerk = server->row("employees", standin::stableUuid("employee:" + standin::stableUuid("user:reports")));
  ASSERT_FALSE(clerk.is_null());
  EXPECT_EQ(clerk["type"], "employee");
  // Arrays compare element by element, so one more, one less or another order fails here, while
  // the cashier's test only asks that certain keys are present.
  EXPECT_EQ(Json::parse(clerk["permissions"].get<std::string>()),
            Json::array({"reports", "reports_sales", "reports_items", "hide_cost_prices"}));
  const Json user = server->row("users", standin::stableUuid("user:reports"));
  ASSERT_FALSE(user.is_null());
  EXPECT_EQ(user["email"], "reports@demo.kavelo.test");
}

// As the pharmacy server does, the demo's signed-in user comes with a country whose currency the
// amounts carry: the shekel.
TEST_F(DemoSeedTest, TheSignedInUserComesWithTheCountryWhoseCurrencyTheAmountsCarry)
{
  // The fixture's get only reads, so a sign-in needs a client of its own.
  httplib::Client c("127.0.0.1", server->restPort());
  const Json credentials{{"email", "manager@demo.kavelo.test"}, {"password", "Kavelo-Demo-2026"}};
  auto signIn = c.Post("/auth/login", credentials.dump(), "application/json");
  ASSERT_TRUE(signIn);
  ASSERT_EQ(signIn->status, 200) << signIn->body;
  // The parsed value is not const, so a missing key on the way yields null instead of an error,
  // and the next check reports it with the whole body.
  const Json country = Json::parse(signIn->body)["data"]["user"]["country"];
  ASSERT_TRUE(country.is_object()) << signIn->body;
  EXPECT_EQ(country["currency"], "ILS");
  EXPECT_EQ(country["icon"], "\u20aa");
}

TEST_F(DemoSeedTest, LogosAndOnboardingPicturesAreServed)
{
  // Each pharmacy's logo names a picture of the seed's media folder.
  for (const char *key : {"organization:demo", "organization:chain:north", "organization:chain:south"}) {
    const Json org = server->row("organizations", standin::stableUuid(key));
    ASSERT_FALSE(org.is_null()) << key;
    const std::string logo = org["logo"].get<std::string>();
    // Keeps the slash: a logo ending in /media/x.png gives "/x.png", and the request below then
    // asks for /media/x.png.
    const std::string name = logo.substr(logo.rfind('/'));
    auto r = get("/media" + name);
    ASSERT_TRUE(r) << logo;
    EXPECT_EQ(r->status, 200) << logo;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
  }
  // The logo a pharmacy profile save writes, as the development configuration names it.
  auto defaultLogo = get("/media/pharmacy-default-logo.png");
  ASSERT_TRUE(defaultLogo);
  EXPECT_EQ(defaultLogo->status, 200);
  // Onboarding pages in the request's language, each with a picture at the address asked.
  auto pages = get("/v1/onboarding", {{"X-App-Locale", "ar"}});
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->status, 200);
  const Json data = Json::parse(pages->body)["data"];
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0]["title"], "اطلب الأدوية من الموردين بثوانٍ");
  // The port is known only once the server runs, so the expected address is put together here and
  // used for the onboarding pictures and the logos alike.
  const std::string host = "http://127.0.0.1:" + std::to_string(server->restPort()) + "/media/";
  for (const auto &page : data) {
    const std::string image = page["image"].get<std::string>();
    // rfind with position 0 can match only at the start, so this asks whether the address begins
    // with host.
    ASSERT_EQ(image.rfind(host, 0), 0u) << image;
    // The client already knows host and port, so only the path from /media/ on is passed.
    auto r = get(image.substr(image.find("/media/")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << image;
  }
  // The sign-in answer names each pharmacy's logo at the address this stand-in was asked at.
  httplib::Client c("127.0.0.1", server->restPort());
  const Json credentials{{"email", "chain.manager@demo.kavelo.test"}, {"password", "Kavelo-Demo-2026"}};
  auto signIn = c.Post("/auth/login", credentials.dump(), "application/json");
  ASSERT_TRUE(signIn);
  ASSERT_EQ(signIn->status, 200) << signIn->body;
  const Json roles = Json::parse(signIn->body)["data"]["user"]["roles"];
  // With no roles the loop below would check nothing and still pass.
  ASSERT_FALSE(roles.empty());
  for (const auto &role : roles) {
    const std::string logo = role["organization"]["logo"].get<std::string>();
    ASSERT_EQ(logo.rfind(host, 0), 0u) << logo;
    auto r = get(logo.substr(logo.find("/media/")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << logo;
  }
  // Names outside the folder are not served.
  for (const char *path : {"/media/../demo_seed.json", "/media/%2e%2e%2fdemo_seed.json", "/media/missing.png"}) {
    // The first two names point at the seed file outside the folder, once plainly and once
    // percent-encoded; the third is an ordinary name without a file. All three must get the same
    // 404, so the answer does not tell them apart.
    auto r = get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << path;
  }
}

TEST_F(DemoSeedTest, ExpensesCoverEveryNameAndTypeAndTwoAreOwedAfterToday)
{
  int paid = 0, owed = 0;
  std::set<std::string> names, types;
  // Each of the forty expenses must have a ledger entry whose id is derived from the expense's own
  // id and whose amount equals its total.
  for (int i = 0; i < 40; ++i) {
    const Json e = server->row("expenses", standin::stableUuid("expense:demo:" + std::to_string(i)));
    ASSERT_FALSE(e.is_null()) << i;
    names.insert(e["name"].get<std::string>());
    types.insert(e["type"].get<std::string>());
    const Json ledger = server->row("ledger_entries", standin::stableUuid("ledger:demo:expense:" + e["id"].get<std::string>()));
    ASSERT_FALSE(ledger.is_null()) << i;
    EXPECT_EQ(ledger["kind"], "expense");
    EXPECT_EQ(ledger["amount"], e["total"]);
    ++paid;
  }
  // ISO dates sort as text in calendar order, so the due dates can be compared as strings:
  // "2026-02-01" is greater than "2026-01-31".
  const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
  for (int index : {0, 2}) {
    const Json e = server->row("expenses", standin::stableUuid("expense:demo:owed:" + std::to_string(index)));
    ASSERT_FALSE(e.is_null());
    // An owed expense is not posted yet, so it has neither a posting time nor a ledger entry.
    EXPECT_TRUE(e["posted_at"].is_null());
    EXPECT_GT(e["due_date"].get<std::string>(), today);
    EXPECT_TRUE(server->row("ledger_entries", standin::stableUuid("ledger:demo:expense:" + e["id"].get<std::string>())).is_null());
    ++owed;
  }
  EXPECT_EQ(paid, 40);
  EXPECT_EQ(owed, 2);
  // The sets drop repeats: forty expenses must share exactly fifteen names and the five types
  // below.
  EXPECT_EQ(names.size(), 15u);
  EXPECT_EQ(types, (std::set<std::string>{"custom", "daily", "monthly", "weekly", "yearly"}));
}

TEST_F(DemoSeedTest, TheDemoStocktakingsAndTheApprovedOnesMovements)
{
  const std::string approved = standin::stableUuid("stocktaking:demo:opening");
  const Json opening = server->row("stocktakings", approved);
  ASSERT_FALSE(opening.is_null());
  EXPECT_EQ(opening["status"], "approved");
  EXPECT_EQ(opening["type"], "primary");
  // One movement per line with a difference, each carrying the stocktaking's id and the line's sign.
  int withDifference = 0;
  // Six lines, of which four must differ from the counted stock; the other two must have no
  // movement at all.
  for (int i = 0; i < 6; ++i) {
    const Json line = server->row("stocktaking_products", standin::stableUuid("stocktaking:demo:opening:line:" + std::to_string(i)));
    ASSERT_FALSE(line.is_null()) << i;
    EXPECT_FALSE(line["pre_approval_snapshot_at"].is_null());
    const double difference = line["difference"].get<double>();
    const Json movement = server->row("organization_product_transactions",
                                      standin::stableUuid("stocktaking:demo:opening:movement:" + std::to_string(i)));
    // The difference is a floating-point number, so anything under a millionth counts as none.
    if (std::abs(difference) < 0.000001) {
      EXPECT_TRUE(movement.is_null()) << i;
      continue;
    }
    ++withDifference;
    ASSERT_FALSE(movement.is_null()) << i;
    EXPECT_EQ(movement["stocktaking_id"], approved);
    // The direction comes from the sign: a difference of 3 is an "in" movement, one of -3 an
    // "out".
    EXPECT_EQ(movement["type"], difference > 0 ? "in" : "out");
    EXPECT_EQ(movement["organization_product_id"], line["organization_product_id"]);
  }
  EXPECT_EQ(withDifference, 4);

  const std::string pending = standin::stableUuid("stocktaking:demo:pending");
  EXPECT_EQ(server->row("stocktakings", pending)["status"], "pending");
  int ready = 0;
  for (const char *user : {"user:manager", "user:employee"}) {
    const std::string employee = standin::stableUuid(std::string("employee:") + standin::stableUuid(user));
    const Json row = server->row("stocktaking_employees", standin::stableUuid("stocktaking:demo:pending:employee:" + employee));
    ASSERT_FALSE(row.is_null()) << user;
    // Adds 1 for a ready employee and 0 otherwise; one of the two must be ready and the other not.
    ready += row["status"] == "ready";
  }
  EXPECT_EQ(ready, 1);

  const Json north = server->row("stocktakings", standin::stableUuid("stocktaking:demo:north"));
  ASSERT_FALSE(north.is_null());
  EXPECT_EQ(north["organization_id"], standin::stableUuid("organization:chain:north"));
  EXPECT_EQ(Json::parse(north["storage_ids"].get<std::string>()).size(), 2u);
  const Json warehouseLine = server->row("stocktaking_products", standin::stableUuid("stocktaking:demo:north:line:2"));
  EXPECT_EQ(warehouseLine["storage_id"], standin::stableUuid("storage:chain:north:WH"));
}

TEST_F(DemoSeedTest, TwoCustomersSitAtTheirCreditLimitForTheCheckout)
{
  for (int n : {0, 1}) {
    const std::string customer = standin::stableUuid("customer:" + std::to_string(n));
    const Json c = server->row("customers", customer);
    ASSERT_FALSE(c.is_null()) << n;
    EXPECT_GT(c["max_balance_limit"].get<double>(), 0);
    // The adjustment's id is derived from the customer's id, so each of the two customers must
    // have a row of its own.
    const Json adjustment = server->row("customer_transactions", standin::stableUuid("demo_credit_limit:" + customer));
    ASSERT_FALSE(adjustment.is_null()) << n;
    EXPECT_EQ(adjustment["customer_id"], customer);
  }
}

TEST_F(DemoSeedTest, PointOfSaleCasesWithoutPackagingOrPriceAndAMainStorageBelowZero)
{
  const Json bottle = server->row("products", standin::stableUuid("product:scan_demo:whole-bottle"));
  ASSERT_FALSE(bottle.is_null());
  // Both counts must be stored as zero; a null would not equal 0.
  EXPECT_EQ(bottle["product_strips_count"], 0);
  EXPECT_EQ(bottle["product_pills_count"], 0);
  const std::string demo = standin::stableUuid("organization:demo");
  const Json unpriced = server->row("organization_products", standin::stableUuid("organization_product:" + demo + ":scan_demo:unpriced"));
  ASSERT_FALSE(unpriced.is_null());
  // A sell price that is absent and one that is null both count as unpriced. contains is asked
  // first because a missing key of a const Json must not be read.
  EXPECT_FALSE(unpriced.contains("sell_price") && !unpriced["sell_price"].is_null());
  EXPECT_GT(unpriced["cost_price"].get<double>(), 0);
  // The north branch's main storage sells past its stock while the back warehouse holds more.
  const Json out = server->row("organization_product_transactions", standin::stableUuid("chain:north:main_below_zero:main"));
  const Json in = server->row("organization_product_transactions", standin::stableUuid("chain:north:main_below_zero:WH"));
  ASSERT_FALSE(out.is_null());
  ASSERT_FALSE(in.is_null());
  EXPECT_EQ(out["type"], "out");
  EXPECT_EQ(out["storage_id"], standin::stableUuid("storage:chain:north:main"));
  EXPECT_EQ(in["storage_id"], standin::stableUuid("storage:chain:north:WH"));
  EXPECT_EQ(out["organization_product_id"], in["organization_product_id"]);
}

// All runs use one data folder, so their order matters: each finds what the run before it left.
// The row org-written is added at the end of every run, must survive a start from the same seed
// and must be gone after a start from a changed one.
TEST(DemoSeedVersion, AStoreSeededFromAnotherSeedStartsAgainFromTheNewOne)
{
  QTemporaryDir dir;
  const std::string seedPath = dir.filePath("seed.json").toStdString();
  auto writeSeed = [&seedPath](const char *org) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a server reads it.
    std::ofstream(seedPath) << Json{{"tables", {{"organizations", Json::array({Json{{"id", org}, {"name", org}}})}}}}.dump();
  };
  auto start = [&dir, &seedPath] {
    standin::Options o;
    o.dataDir = dir.filePath("data").toStdString();
    o.seedFile = seedPath;
    auto server = std::make_unique<standin::Server>(o);
    server->start();
    // Stopped before it listens, the server would never stop: wait until it answers.
    httplib::Client client("127.0.0.1", server->restPort());
    for (int i = 0; i < 200 && !client.Get("/media/none.png"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server;
  };
  // The first run finds no store, so there is nothing to replace; the second finds a store made
  // from the same seed; only the third finds one made from another seed.
  const struct {
    const char *seedOrg; // the seed's one pharmacy
    bool replaced;
    std::vector<std::string> present, absent;
  } runs[] = {
      {"org-old", false, {"org-old"}, {}},
      // The same seed again: the store and what was written to it stay.
      {"org-old", false, {"org-old", "org-written"}, {}},
      // A changed seed: a store seeded anew, nothing of the old one left.
      {"org-new", true, {"org-new"}, {"org-old", "org-written"}},
  };
  for (const auto &run : runs) {
    writeSeed(run.seedOrg);
    std::unique_ptr<standin::Server> server = start();
    EXPECT_EQ(server->replacedOutdatedSeed(), run.replaced) << run.seedOrg;
    for (const std::string &id : run.present)
      EXPECT_FALSE(server->row("organizations", id).is_null()) << run.seedOrg << " " << id;
    for (const std::string &id : run.absent)
      EXPECT_TRUE(server->row("organizations", id).is_null()) << run.seedOrg << " " << id;
    // Written after the checks, so that it is the next run that finds it.
    server->injectRow("organizations", Json{{"id", "org-written"}, {"name", "Written"}});
    // Stopped before the next pass changes the seed file and opens the same data folder again.
    server->stop();
  }
}

TEST_F(DemoSeedTest, SaleLinesCarryTheirBatchCostButTwoProductsAwaitOrLackOne)
{
  // A demo sale's line carries the cost of the batch its departure took.
  const std::string sale = standin::stableUuid("demo_sale:order:1");
  // The sale line and the stock departure are a pair: both names end with the sale's id and line
  // index 0.
  const Json line = server->row("order_items", standin::stableUuid("demo_sale:line:" + sale + ":0"));
  const Json departure = server->row("organization_product_transactions", standin::stableUuid("demo_sale:stock:" + sale + ":0"));
  ASSERT_FALSE(line.is_null());
  ASSERT_FALSE(departure.is_null());
  // The line stores its cost as a number and the departure stores it as text, hence the
  // conversion.
  EXPECT_DOUBLE_EQ(line["unit_cost"].get<double>(), std::stod(departure["cost_price"].get<std::string>()));
  // Two products of their own: lines without a cost, one priced intake, one unpriced and sold past it.
  struct Demo {
    const char *key;
    // Each entry is an order and a line index: "ns-1:1" is the second line of order ns-1.
    std::vector<const char *> lines;
    bool pricedIntake;
  };
  for (const Demo &d : {Demo{"awaiting", {"aw-1:0", "aw-2:0"}, true}, Demo{"no-source", {"ns-1:0", "ns-1:1", "ns-2:0"}, false}}) {
    const Json intake = server->row("organization_product_transactions", standin::stableUuid(std::string("profit-demo:intake:") + d.key));
    ASSERT_FALSE(intake.is_null()) << d.key;
    // A priced intake holds its cost as text, so being a string is what tells priced from
    // unpriced.
    EXPECT_EQ(intake["cost_price"].is_string(), d.pricedIntake) << d.key;
    for (const char *l : d.lines) {
      const std::string ref = l;
      // For "aw-1:0" the order's name ends in "aw-1". The line's name below takes that order's id
      // and then ":0", as the second substr keeps the colon.
      const std::string order = standin::stableUuid("profit-demo:order:" + ref.substr(0, ref.find(':')));
      const Json row = server->row("order_items", standin::stableUuid("profit-demo:line:" + order + ref.substr(ref.find(':'))));
      ASSERT_FALSE(row.is_null()) << l;
      EXPECT_TRUE(row["unit_cost"].is_null()) << l;
    }
  }
  // The approved March count's value difference, as its movements give (12 in, 2 out at 4.75).
  EXPECT_DOUBLE_EQ(server->row("stocktakings", standin::stableUuid("cost-demo:stocktaking:march"))["difference_cost"].get<double>(), 47.5);
}

TEST(DemoSeedFile, IsWhatTheStandInWrites)
{
  // The file in the repository is the stand-in's own output for its product count and password, so
  // that a change to the demo's generators is one regeneration away from the file.
  std::ifstream in(KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json");
  // Parsing without exceptions turns a missing or broken file into a discarded value, which the
  // next check reports as a failure.
  const Json file = Json::parse(in, nullptr, false);
  ASSERT_TRUE(file.is_object());
  QTemporaryDir dir;
  const std::string written = dir.filePath("seed.json").toStdString();
  // The product count and the password are read from the file itself, so the check follows when
  // the file is regenerated with others.
  standin::Server::writeSeed(written, file["catalogue"]["products"].get<int>(), file["settings"]["demo_password"].get<std::string>());
  std::ifstream back(written);
  // Parsed values are compared, so white space does not matter. EXPECT_TRUE keeps a failure from
  // printing both documents in full.
  EXPECT_TRUE(Json::parse(back, nullptr, false) == file);
}

// The demo is a pharmacy's past: no record of it is dated after the moment it was seeded, today's
// sales and payments included, so that every screen that reads "as of today" meets the same rows.
TEST_F(DemoSeedTest, NoRecordIsDatedAfterTheMomentTheDemoWasSeeded)
{
  // Read after SetUp, when the store is already seeded, with one second to spare for rounding.
  const QDateTime seeded = QDateTime::currentDateTime().addSecs(1);
  // Rows older than a day cannot break the rule, so they are not read; a date in the future is
  // still above this bound.
  const QDateTime dayBefore = seeded.addDays(-1);
  int read = 0;
  for (const syncdb::Table &t : syncdb::kaveloSchema()) {
    if (t.localOnly)
      continue;
    for (const char *column : {"created_at", "occurred_at", "updated_at"}) {
      // Not every table has all three columns, and a query that names a missing one would fail.
      if (!t.hasColumn(column))
        continue;
      const std::string name = t.name, col = column;
      // SQL cannot bind names, so table and column, which come from the schema and the list above,
      // are joined into the text; the bound itself is a parameter.
      for (const auto &row : server->query("SELECT id, " + col + " AS at FROM " + name + " WHERE " + col + " >= ?",
                                           {dayBefore.toString(Qt::ISODate).toStdString()})) {
        if (!row["at"].is_string())
          continue;
        const QString text = QString::fromStdString(row["at"].get<std::string>());
        // Stored times may come with or without milliseconds, so the second format is tried when
        // the first does not fit.
        QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!at.isValid())
          at = QDateTime::fromString(text, Qt::ISODate);
        ++read;
        EXPECT_LE(at.toLocalTime(), seeded) << name << "." << col << " of " << row["id"].dump() << ": " << text.toStdString();
      }
    }
  }
  // Without a single row read, the loops above would pass without having compared anything.
  EXPECT_GT(read, 0);
}
