// The REST side of the stand-in, driven over HTTP.
#include "standin_fixture.h"

#include <openssl/evp.h>

using namespace standin_test;

// The token from the sign-in is used for a second request, so the test shows that it opens a
// session and not merely that one is returned.
TEST_F(StandinTest, SignInWithTheSeededAccountAndAWrongPassword)
{
  Answer ok = request("POST", "/auth/login", Json{{"email", "A@Test.Kavelo"}, {"password", kPassword}, {"rememberMe", 1}});
  ASSERT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body["status"], true);
  EXPECT_EQ(ok.body["data"]["token_type"], "Bearer");
  const Json &user = ok.body["data"]["user"];
  EXPECT_EQ(user["id"], kManagerA);
  ASSERT_EQ(user["roles"].size(), 1u);
  EXPECT_EQ(user["roles"][0]["type"], "manager");
  EXPECT_EQ(user["roles"][0]["organization"]["id"], kOrgA);
  // Searches the whole serialized answer, so the password would be found in whatever field it was
  // echoed.
  EXPECT_EQ(ok.body.dump().find(kPassword), std::string::npos);

  std::string token = ok.body["data"]["token"].get<std::string>();
  Answer profile = request("GET", "/auth/profile", nullptr, token);
  ASSERT_EQ(profile.status, 200);
  EXPECT_EQ(profile.body["data"]["user"]["email"], "a@test.kavelo");

  Answer wrong = request("POST", "/auth/login", Json{{"email", "a@test.kavelo"}, {"password", "not-the-password"}});
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(wrong.body["status"], false);
  EXPECT_FALSE(wrong.body["message"].get<std::string>().empty());
  // The password is right for the seeded accounts and only the address is unknown, yet the status
  // is the same 401 as for a wrong password.
  Answer unknown = request("POST", "/auth/login", Json{{"email", "nobody@test.kavelo"}, {"password", kPassword}});
  EXPECT_EQ(unknown.status, 401);
}

// Each case sends two requests: a wrong password, which brings the refusal, and a body without a
// password, which brings the validation message. The latter has to appear both as the main message
// and under errors.
TEST_F(StandinTest, MessagesComeInTheRequestsLanguage)
{
  const Json wrong{{"email", "a@test.kavelo"}, {"password", "not-the-password"}};
  // With an empty language request() sends no Accept-Language header, so the first case covers the
  // default, English. The last one shows that a region and a weighted list are understood:
  // "ar-SA,en;q=0.8" gives Arabic.
  const struct {
    const char *language;
    const char *refusal;
    const char *required;
  } cases[] = {
      {"", "These credentials do not match our records.", "The password field is required."},
      {"en", "These credentials do not match our records.", "The password field is required."},
      {"ar", "بيانات الدخول هذه غير مطابقة لسجلاتنا.", "حقل كلمة المرور مطلوب."},
      {"tr", "Bu bilgiler kayıtlarımızla eşleşmiyor.", "Şifre alanı gereklidir."},
      {"ar-SA,en;q=0.8", "بيانات الدخول هذه غير مطابقة لسجلاتنا.", "حقل كلمة المرور مطلوب."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.language);
    Answer refused = request("POST", "/auth/login", wrong, {}, c.language);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body["message"], c.refusal);
    Answer missing = request("POST", "/auth/login", Json{{"email", "a@test.kavelo"}}, {}, c.language);
    EXPECT_EQ(missing.body["message"], c.required);
    EXPECT_EQ(missing.body["errors"]["password"][0], c.required);
  }
  // The application's own locale header: "ar", or "en" for every other language, refined by a
  // Turkish "Accept-Language".
  httplib::Client client("127.0.0.1", server->restPort());
  const struct {
    const char *appLocale;
    const char *accept;
    const char *refusal;
  } headerCases[] = {
      {"ar", "en", "بيانات الدخول هذه غير مطابقة لسجلاتنا."},
      {"en", "ar", "These credentials do not match our records."},
      {"en", "tr", "Bu bilgiler kayıtlarımızla eşleşmiyor."},
  };
  for (const auto &c : headerCases) {
    SCOPED_TRACE(std::string(c.appLocale) + "/" + c.accept);
    // request() has no parameter for X-App-Locale, so these cases use the HTTP client directly.
    httplib::Headers headers{{"X-App-Locale", c.appLocale}, {"Accept-Language", c.accept}};
    auto r = client.Post("/auth/login", headers, wrong.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(Json::parse(r->body)["message"], c.refusal);
  }
  // A sign-in's own answer keeps its data; only the message changes language.
  Answer ok = request("POST", "/auth/login", Json{{"email", "a@test.kavelo"}, {"password", kPassword}}, {}, "tr");
  EXPECT_EQ(ok.body["message"], "Giriş başarılı");
  EXPECT_FALSE(ok.body["data"]["token"].get<std::string>().empty());
}

// Separates three kinds of failure: a JSON object that lacks a field gives 422, a body that is not
// a JSON object gives 400, and an unknown path gives 404.
TEST_F(StandinTest, BadInputGetsAClearErrorBody)
{
  Answer missing = request("POST", "/auth/login", Json{{"email", "a@test.kavelo"}});
  EXPECT_EQ(missing.status, 422);
  EXPECT_EQ(missing.body["errors"]["password"][0], "The password field is required.");
  // postRaw() sends the text untouched. request() could not send this body, because it serializes
  // a Json value and so produces only well-formed text.
  Answer malformed = postRaw("/auth/login", "{\"email\": ");
  EXPECT_EQ(malformed.status, 400);
  EXPECT_TRUE(malformed.body.contains("message"));
  Answer notObject = postRaw("/auth/login", "[1,2]");
  EXPECT_EQ(notObject.status, 400);
  Answer unknownPath = request("GET", "/v1/nothing-here");
  EXPECT_EQ(unknownPath.status, 404);
  EXPECT_TRUE(unknownPath.body.contains("message"));
}

TEST_F(StandinTest, TokensAreCheckedAndSignOutEndsTheSession)
{
  Answer noToken = request("GET", "/auth/profile");
  EXPECT_EQ(noToken.status, 401);
  EXPECT_EQ(noToken.body["message"], "Unauthenticated.");
  EXPECT_EQ(request("GET", "/auth/profile", nullptr, "forged").status, 401);

  std::string token = login("a@test.kavelo");
  // The 200 also shows that the token was still accepted at this point, so the 401 that follows is
  // the effect of signing out.
  EXPECT_EQ(request("POST", "/auth/logout", nullptr, token).status, 200);
  Answer after = request("GET", "/auth/profile", nullptr, token);
  EXPECT_EQ(after.status, 401);
  EXPECT_EQ(after.body["message"], "Unauthenticated.");
}

// In the seed manager A is an employee of kOrgA only. The same API token therefore gets a sync
// token for that pharmacy and 403 for kOrgB, while an unknown token is turned away with 401 before
// membership matters.
TEST_F(StandinTest, SyncTokenOnlyForMembers)
{
  std::string a = login("a@test.kavelo");
  Answer mine = request("POST", "/powersync/token", Json{{"organization_id", kOrgA}}, a);
  ASSERT_EQ(mine.status, 200);
  EXPECT_FALSE(mine.body["powersync_token"].get<std::string>().empty());
  EXPECT_FALSE(mine.body["expires_at"].get<std::string>().empty());
  EXPECT_EQ(mine.body["powersync_url"], server->syncUrl());

  Answer other = request("POST", "/powersync/token", Json{{"organization_id", kOrgB}}, a);
  EXPECT_EQ(other.status, 403);
  EXPECT_TRUE(other.body.contains("message"));
  EXPECT_EQ(request("POST", "/powersync/token", Json{{"organization_id", kOrgA}}, "forged").status, 401);
}

// The seed marks this account as single_device, so its first sign-in holds the only place. The
// steps build on each other: the refused second sign-in, the request for a code, and the
// confirmation that moves the session.
TEST_F(StandinTest, OneDeviceAccountIsReleasedByMailedCode)
{
  Json credentials{{"email", "solo@test.kavelo"}, {"password", kPassword}};
  std::string first = login("solo@test.kavelo");
  Answer held = request("POST", "/auth/login", credentials);
  EXPECT_EQ(held.status, 409);
  EXPECT_EQ(held.body["reason"], "already_logged_in");
  EXPECT_EQ(held.body["data"]["can_self_release"], true);

  EXPECT_EQ(request("POST", "/auth/session-release/request", credentials).status, 200);
  // The confirmation carries the e-mail and password again beside the code; the code is added to a
  // copy of the credentials.
  Json confirm = credentials;
  confirm["otp"] = server->lastOneTimeCode("solo@test.kavelo");
  Answer released = request("POST", "/auth/session-release/confirm", confirm);
  ASSERT_EQ(released.status, 200);
  EXPECT_FALSE(released.body["data"]["token"].get<std::string>().empty());
  // The release hands out a new token and ends the first session, so the account never has two
  // working tokens at this point.
  EXPECT_EQ(request("GET", "/auth/profile", nullptr, first).status, 401);
}

// Walks the three steps in their required order: the mailed code is exchanged for a reset token,
// and the reset token is then exchanged for a new password.
TEST_F(StandinTest, PasswordResetByMailedCode)
{
  EXPECT_EQ(request("POST", "/auth/forgot-password", Json{{"email", "cashier@test.kavelo"}}).status, 200);
  std::string code = server->lastOneTimeCode("cashier@test.kavelo");
  ASSERT_EQ(code.size(), 4u);
  std::string wrongCode = code == "000000" ? "111111" : "000000";
  // A wrong guess must not use up the code, because the next request still succeeds with the right
  // one.
  EXPECT_EQ(request("POST", "/auth/verify-otp", Json{{"email", "cashier@test.kavelo"}, {"otp", wrongCode}}).status, 422);
  Answer verified = request("POST", "/auth/verify-otp", Json{{"email", "cashier@test.kavelo"}, {"otp", code}});
  ASSERT_EQ(verified.status, 200);
  std::string resetToken = verified.body["data"]["reset_token"].get<std::string>();
  // A code works once.
  EXPECT_EQ(request("POST", "/auth/verify-otp", Json{{"email", "cashier@test.kavelo"}, {"otp", code}}).status, 422);

  // The refused confirmation must leave the reset token usable, since the next request sends the
  // same one and expects 200.
  Answer mismatch = request("POST", "/auth/reset-password",
                            Json{{"email", "cashier@test.kavelo"}, {"reset_token", resetToken},
                                 {"password", "New-Password-9"}, {"password_confirmation", "Other-Password-9"}});
  EXPECT_EQ(mismatch.status, 422);
  Answer reset = request("POST", "/auth/reset-password",
                         Json{{"email", "cashier@test.kavelo"}, {"reset_token", resetToken},
                              {"password", "New-Password-9"}, {"password_confirmation", "New-Password-9"}});
  EXPECT_EQ(reset.status, 200);
  // Both sign-ins are needed: the first shows that the old password stopped working, the second
  // that the new one took its place.
  EXPECT_EQ(request("POST", "/auth/login", Json{{"email", "cashier@test.kavelo"}, {"password", kPassword}}).status, 401);
  EXPECT_EQ(
      request("POST", "/auth/login", Json{{"email", "cashier@test.kavelo"}, {"password", "New-Password-9"}}).status,
      200);
}

TEST_F(StandinTest, ScriptedAnswersComeFirstAndInOrder)
{
  // The two entries are queued for the same endpoint and used in the order given. One path is
  // written without a leading slash and the other with it, and both have to match.
  server->scriptNext("POST", "auth/login", {503, R"({"code":"maintenance_mode","message":"Back soon"})", 0});
  // This body is not JSON. request() parses without exceptions and yields a discarded value, so
  // only the status is looked at for this answer.
  server->scriptNext("POST", "/auth/login", {500, "<html>oops</html>", 0});
  Answer first = request("POST", "/auth/login", Json{{"email", "a@test.kavelo"}, {"password", kPassword}});
  EXPECT_EQ(first.status, 503);
  EXPECT_EQ(first.body["code"], "maintenance_mode");
  EXPECT_EQ(request("POST", "/auth/login", Json{{"email", "a@test.kavelo"}, {"password", kPassword}}).status, 500);
  // Each scripted answer serves one request. With both used up, the third sign-in reaches the real
  // handler.
  EXPECT_EQ(request("POST", "/auth/login", Json{{"email", "a@test.kavelo"}, {"password", kPassword}}).status, 200);

  // Status 0 puts no answer in place of the real one: the request waits 300 ms and is then handled
  // as usual. The scripted path has no query string, yet it matches the request that carries
  // "?version=2.0.7".
  server->scriptNext("GET", "app/release/check", {0, "", 300}); // a delay only
  auto started = std::chrono::steady_clock::now();
  Answer release = request("GET", "/app/release/check?version=2.0.7");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
  EXPECT_EQ(release.status, 200);
  EXPECT_EQ(release.body["data"]["has_update"], false);
}

// The stored PIN hash is checked against an independent PBKDF2-HMAC-SHA256 derivation.
static bool pinMatches(const std::string &pin, const std::string &stored)
{
  // EVP_DecodeBlock turns every 4 characters into 3 bytes and counts padding as zero bytes, so its
  // result is too long by one byte for each '='. The output buffer has the length of the text,
  // which is more than the decoded bytes need.
  auto b64 = [](const std::string &s) {
    std::string out(s.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                            reinterpret_cast<const unsigned char *>(s.data()), static_cast<int>(s.size()));
    // A 16-byte value is written as 24 characters ending in "==": the decoder reports 18 bytes,
    // and taking off 2 leaves 16. A 32-byte value takes 44 characters with one '=', so 33 becomes
    // 32. Without this the salt would carry extra zero bytes and the derived key would differ.
    size_t pad = s.size() >= 2 && s[s.size() - 2] == '=' ? 2 : (!s.empty() && s.back() == '=' ? 1 : 0);
    out.resize(static_cast<size_t>(n) - pad);
    return out;
  };
  // The stored form is four fields separated by '$': the scheme name, the iteration count, the
  // salt and the key, the last two in Base64.
  std::vector<std::string> parts;
  size_t start = 0, p;
  while ((p = stored.find('$', start)) != std::string::npos) {
    parts.push_back(stored.substr(start, p - start));
    start = p + 1;
  }
  // No '$' follows the last field, so the loop leaves it over and it is added here.
  parts.push_back(stored.substr(start));
  if (parts.size() != 4 || parts[0] != "pbkdf2_sha256")
    return false;
  std::string salt = b64(parts[2]), key = b64(parts[3]);
  // The derivation is asked for as many bytes as the stored key has, so the comparison below is
  // between strings of equal length.
  std::string derived(key.size(), '\0');
  PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), reinterpret_cast<const unsigned char *>(salt.data()),
                    static_cast<int>(salt.size()), std::stoi(parts[1]), EVP_sha256(), static_cast<int>(key.size()),
                    reinterpret_cast<unsigned char *>(derived.data()));
  return derived == key;
}

// Follows one PIN from enrolment through the sync stream to its use for a grant, and ends with the
// lock after wrong attempts. The lock comes last because it also refuses the right PIN.
TEST_F(StandinTest, TerminalEnrolmentAndManagerGrant)
{
  std::string terminal = login("terminal@test.kavelo");
  // emp-a1 is the seeded manager of pharmacy A. The same body is sent again below with the
  // cashier's token, so there only the caller differs.
  Json enroll{{"organization_id", kOrgA}, {"employee_id", "emp-a1"}, {"password", kPassword}, {"pin", "0427"}};
  Answer enrolled = request("POST", "/terminal/enroll", enroll, terminal);
  ASSERT_EQ(enrolled.status, 200) << enrolled.body.dump();
  EXPECT_EQ(enrolled.body["type"], "manager");
  // emp-a2 exists in this pharmacy, so the password is the part that fails.
  Answer wrongPassword = request("POST", "/terminal/enroll",
                                 Json{{"organization_id", kOrgA}, {"employee_id", "emp-a2"}, {"password", "nope-nope"},
                                      {"pin", "1111"}},
                                 terminal);
  EXPECT_EQ(wrongPassword.status, 422);
  EXPECT_EQ(wrongPassword.body["code"], "invalid_credentials");
  // Only a terminal of the pharmacy may enrol.
  EXPECT_EQ(request("POST", "/terminal/enroll", enroll, login("cashier@test.kavelo")).body["code"], "not_a_terminal");

  // The hash reaches the synced table in the stored form, and derives independently.
  std::string hash;
  std::string a = login("a@test.kavelo");
  StreamReader stream(server->syncPort(), syncToken(a, kOrgA), streamBody(kOrgA));
  // Waits for a complete checkpoint before looking for the row; reading the lines earlier could
  // miss operations that are still on their way.
  ASSERT_TRUE(stream.waitFor([](auto &lines) { return countKey(lines, "checkpoint_complete") >= 1; }));
  // Lines without "data", such as checkpoint messages, are skipped. If several PUTs for a PIN
  // arrived, the last one would win; if none did, the hash stays empty and the assertion below
  // stops the test.
  for (const auto &l : stream.lines())
    if (l.contains("data"))
      for (const auto &op : l["data"]["data"])
        if (op["object_type"] == "terminal_pins" && op["op"] == "PUT")
          hash = op["data"]["pin_hash"].get<std::string>();
  ASSERT_FALSE(hash.empty());
  EXPECT_TRUE(pinMatches("0427", hash));
  // A neighbouring PIN has to fail, which shows that pinMatches() does not simply accept
  // everything.
  EXPECT_FALSE(pinMatches("0428", hash));

  Json grant{{"organization_id", kOrgA}, {"employee_id", "emp-a1"}, {"pin", "0427"}, {"purpose", "session"}};
  Answer granted = request("POST", "/terminal/manager-grant", grant, terminal);
  ASSERT_EQ(granted.status, 200);
  EXPECT_FALSE(granted.body["grant_id"].get<std::string>().empty());
  EXPECT_FALSE(granted.body["expires_at"].get<std::string>().empty());
  // emp-a2 is a plain employee and has not enrolled a PIN here. The refusal names the role, so
  // that is the reason reported.
  Json notManager{{"organization_id", kOrgA}, {"employee_id", "emp-a2"}, {"pin", "0427"}, {"purpose", "session"}};
  EXPECT_EQ(request("POST", "/terminal/manager-grant", notManager, terminal).body["code"], "not_a_manager");

  grant["pin"] = "9999";
  // Four wrong PINs are answered with "invalid_pin" and the fifth with 429 and a wait of 60. The
  // grant given earlier and the refusal for emp-a2 do not count toward the five.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(request("POST", "/terminal/manager-grant", grant, terminal).body["code"], "invalid_pin");
  Answer locked = request("POST", "/terminal/manager-grant", grant, terminal);
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.body["retry_after"], 60);
  grant["pin"] = "0427";
  // While the lock holds even the right PIN is refused, so the lock is checked ahead of the PIN.
  EXPECT_EQ(request("POST", "/terminal/manager-grant", grant, terminal).status, 429);
}

TEST_F(StandinTest, RescueDumpIsReceived)
{
  std::string a = login("a@test.kavelo");
  httplib::Client c("127.0.0.1", server->restPort());
  // Entries with an empty file name are plain form fields; only sql_file is sent as a file with a
  // name and a content type.
  httplib::MultipartFormDataItems items = {
      {"reference", "dump-1", "", ""},          {"trigger", "session_expired", "", ""},
      {"organization_id", kOrgA, "", ""},       {"checksum", "abc", "", ""},
      {"op_count", "1", "", ""},                {"operations", "[]", "", ""},
      {"sql_file", "BEGIN;\nCOMMIT;\n", "dump-1.sql", "text/plain; charset=utf-8"}};
  auto r = c.Post("/powersync/pending-dumps", {{"Authorization", "Bearer " + a}}, items);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 201);
  EXPECT_EQ(Json::parse(r->body)["data"]["reference"], "dump-1");
  // Removes sql_file, which has to stay the last entry for this to work. The other fields are
  // unchanged, so the 422 is due to the missing file.
  items.pop_back();
  auto noFile = c.Post("/powersync/pending-dumps", {{"Authorization", "Bearer " + a}}, items);
  ASSERT_TRUE(noFile);
  EXPECT_EQ(noFile->status, 422);
}

// The customer is not part of the seed, so finding it after the restart shows that it was read
// from the stored data and not seeded afresh.
TEST_F(StandinTest, StoreSurvivesARestart)
{
  std::string a = login("a@test.kavelo");
  Json upload{{"organization_id", kOrgA},
              {"operations", Json::array({Json{{"op", "INSERT"}, {"table", "customers"}, {"id", "cust-keep"},
                                               {"data", {{"organization_id", kOrgA}, {"nickname", "Kept"}}}}})}};
  ASSERT_EQ(request("POST", "/powersync/upload", upload, a).status, 200);
  server->stop();
  // Builds a new server over the same folder. Its port may differ, which is harmless because
  // request() asks the server for the port each time.
  startServer();
  EXPECT_EQ(server->row("customers", "cust-keep")["nickname"], "Kept");
  // The token was issued before the restart, so sessions are kept in the store as well as table
  // rows.
  EXPECT_EQ(request("GET", "/auth/profile", nullptr, a).status, 200);
}

// Uses plain TEST because the fixture would start a server without a prefix. The folder is
// declared before the server and is therefore removed after the server is gone.
TEST(StandinPrefix, RestAndSyncPathsFollowTheConfiguredBase)
{
  QTemporaryDir dir;
  standin::Options o = seededOptions(dir);
  // The prefix is given without a leading slash; the base URL expected below has a slash on both
  // sides.
  o.restPrefix = "api/";
  standin::Server server(o);
  server.start();
  EXPECT_EQ(server.restBaseUrl(), "http://127.0.0.1:" + std::to_string(server.restPort()) + "/api/");
  httplib::Client c("127.0.0.1", server.restPort());
  Json credentials{{"email", "a@test.kavelo"}, {"password", kPassword}};
  auto ok = c.Post("/api/auth/login", credentials.dump(), "application/json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  auto outside = c.Post("/auth/login", credentials.dump(), "application/json");
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->status, 404);
  // Scripted paths are relative to the prefix: "auth/login" here answers a request for
  // "/api/auth/login".
  server.scriptNext("POST", "auth/login", {418, "{}", 0});
  auto scripted = c.Post("/api/auth/login", credentials.dump(), "application/json");
  ASSERT_TRUE(scripted);
  EXPECT_EQ(scripted->status, 418);
}

// The movements are injected directly and only the cost changes go through the upload endpoint, so
// the stamps and the new average come from handling the upload.
TEST_F(StandinTest, AChangedMovementCostIsStampedAndTheAverageDerivedAgain)
{
  std::string a = login("a@test.kavelo");
  server->injectRow("organization_products", Json{{"id", "op-cost"}, {"organization_id", kOrgA}, {"product_id", "p-cost"},
                                                  {"cost_price", 4.0}, {"avg_cost_price", 5.5}});
  auto move = [&](const char *id, const char *type, const char *qty, const char *cost, const char *at) {
    server->injectRow("organization_product_transactions",
                      Json{{"id", id}, {"organization_id", kOrgA}, {"organization_product_id", "op-cost"}, {"type", type},
                           {"quantity", qty}, {"cost_price", cost}, {"created_at", at}});
  };
  // 10 and 10 come in and 8 go out, which leaves 12 on hand. The dates matter as well as the
  // quantities, because the stock on hand is valued from the newest purchase backwards.
  move("mv-old", "in", "10", "5.0", "2026-01-01T10:00:00.000");
  move("mv-new", "in", "10", "6.0", "2026-02-01T10:00:00.000");
  move("mv-sale", "out", "8", "6.0", "2026-02-05T10:00:00.000");

  auto patch = [&](const char *id, Json data) {
    Json upload{{"organization_id", kOrgA},
                {"operations", Json::array({Json{{"op", "PATCH"}, {"table", "organization_product_transactions"},
                                                 {"id", id}, {"data", std::move(data)}}})}};
    return request("POST", "/powersync/upload", upload, a).status;
  };
  // Another change of the row leaves the stamps alone.
  ASSERT_EQ(patch("mv-new", {{"description", "Purchase 2"}, {"cost_price", "6.0"}}), 200);
  EXPECT_TRUE(server->row("organization_product_transactions", "mv-new")["cost_restated_at"].is_null());

  // This time the cost really moves, from 6.0 to 7.5, and the old value must be kept in
  // cost_restated_from. With the old cost the average would be (60 + 10) / 12, about 5.83, so the
  // check below cannot pass unless the new cost is used.
  ASSERT_EQ(patch("mv-new", {{"cost_price", "7.5"}, {"updated_at", "2026-03-01T09:00:00.000"}}), 200);
  const Json moved = server->row("organization_product_transactions", "mv-new");
  EXPECT_EQ(moved["cost_price"], "7.5");
  EXPECT_EQ(moved["cost_restated_from"], "6.0");
  ASSERT_TRUE(moved["cost_restated_at"].is_string());
  // 23 characters is the length of a timestamp with milliseconds and no zone, such as
  // "2026-01-01T10:00:00.000".
  EXPECT_EQ(moved["cost_restated_at"].get<std::string>().size(), 23u);
  // 12 on hand: the 10 newest at 7.5 and 2 of the older at 5.0.
  EXPECT_NEAR(server->row("organization_products", "op-cost")["avg_cost_price"].get<double>(), (75.0 + 10.0) / 12, 1e-9);
  EXPECT_TRUE(server->row("organization_product_transactions", "mv-old")["cost_restated_at"].is_null());
}
