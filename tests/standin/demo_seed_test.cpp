// The demo pharmacy a newcomer meets through scripts/run: its accounts, keys, terminal and pictures.

#include "standin_fixture.h"

#include "crypto.h"

#include <QDate>

#include <chrono>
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
    o.passwordIterations = 1000;
    o.pinIterations = 1000;
    server = std::make_unique<standin::Server>(o);
    server->start();
    // Stopped before it listens, the server would never stop: wait until it answers.
    for (int i = 0; i < 200 && !get("/media/none.png"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  httplib::Result get(const std::string &path, const httplib::Headers &headers = {})
  {
    httplib::Client c("127.0.0.1", server->restPort());
    return c.Get(path.c_str(), headers);
  }
  QTemporaryDir dir;
  std::unique_ptr<standin::Server> server;
};

} // namespace

TEST_F(DemoSeedTest, TheCashierHoldsTheKeysTheDrawerChecksAndUnlocksTheTerminalWithItsPin)
{
  const std::string cashier = standin::stableUuid("employee:" + standin::stableUuid("user:employee"));
  const Json employee = server->row("employees", cashier);
  ASSERT_FALSE(employee.is_null());
  const Json keys = Json::parse(employee["permissions"].get<std::string>());
  for (const char *key : {"pos", "payment", "customers", "items"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), Json(key)), keys.end()) << key;

  const Json terminal = server->row("employees", standin::stableUuid("employee:" + standin::stableUuid("user:terminal")));
  ASSERT_FALSE(terminal.is_null());
  EXPECT_EQ(terminal["is_terminal"], 1);
  const Json pin = server->row("terminal_pins", standin::stableUuid("terminal_pin:" + cashier));
  ASSERT_FALSE(pin.is_null());
  EXPECT_TRUE(standin::verifyPasswordHash("1234", pin["pin_hash"].get<std::string>()));
  EXPECT_EQ(pin["organization_id"], employee["organization_id"]);
}

TEST_F(DemoSeedTest, LogosAndOnboardingPicturesAreServed)
{
  // Each pharmacy's logo names a picture of the seed's media folder.
  for (const char *key : {"organization:demo", "organization:chain:north", "organization:chain:south"}) {
    const Json org = server->row("organizations", standin::stableUuid(key));
    ASSERT_FALSE(org.is_null()) << key;
    const std::string logo = org["logo"].get<std::string>();
    const std::string name = logo.substr(logo.rfind('/'));
    auto r = get("/media" + name);
    ASSERT_TRUE(r) << logo;
    EXPECT_EQ(r->status, 200) << logo;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
  }
  // Onboarding pages in the request's language, each with a picture at the address asked.
  auto pages = get("/v1/onboarding", {{"X-App-Locale", "ar"}});
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->status, 200);
  const Json data = Json::parse(pages->body)["data"];
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0]["title"], "اطلب الأدوية من الموردين بثوانٍ");
  const std::string host = "http://127.0.0.1:" + std::to_string(server->restPort()) + "/media/";
  for (const auto &page : data) {
    const std::string image = page["image"].get<std::string>();
    ASSERT_EQ(image.rfind(host, 0), 0u) << image;
    auto r = get(image.substr(image.find("/media/")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << image;
  }
  // Names outside the folder are not served.
  for (const char *path : {"/media/../demo_seed.json", "/media/%2e%2e%2fdemo_seed.json", "/media/missing.png"}) {
    auto r = get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << path;
  }
}

TEST_F(DemoSeedTest, ExpensesCoverEveryNameAndTypeAndTwoAreOwedAfterToday)
{
  int paid = 0, owed = 0;
  std::set<std::string> names, types;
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
  const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
  for (int index : {0, 2}) {
    const Json e = server->row("expenses", standin::stableUuid("expense:demo:owed:" + std::to_string(index)));
    ASSERT_FALSE(e.is_null());
    EXPECT_TRUE(e["posted_at"].is_null());
    EXPECT_GT(e["due_date"].get<std::string>(), today);
    EXPECT_TRUE(server->row("ledger_entries", standin::stableUuid("ledger:demo:expense:" + e["id"].get<std::string>())).is_null());
    ++owed;
  }
  EXPECT_EQ(paid, 40);
  EXPECT_EQ(owed, 2);
  EXPECT_EQ(names.size(), 15u);
  EXPECT_EQ(types, (std::set<std::string>{"custom", "daily", "monthly", "weekly", "yearly"}));
}
