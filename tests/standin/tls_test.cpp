// The optional TLS listener of the sync service.
#include "standin_fixture.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>

using namespace standin_test;

namespace {

// A self-signed certificate for 127.0.0.1, valid for an hour.
void writeTestCertificate(const std::string &certPath, const std::string &keyPath)
{
  EVP_PKEY *key = EVP_RSA_gen(2048);
  ASSERT_NE(key, nullptr);
  X509 *cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Offsets in seconds from now: valid at once, and until 3600 seconds later.
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  // The name belongs to the certificate and is not freed here. Using it as issuer too makes the
  // certificate self-signed.
  X509_NAME *name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  // Signing comes after all fields are set, because the signature covers them; a later change
  // would invalidate it.
  X509_sign(cert, key, EVP_sha256());
  FILE *c = std::fopen(certPath.c_str(), "w");
  PEM_write_X509(c, cert);
  std::fclose(c);
  FILE *k = std::fopen(keyPath.c_str(), "w");
  // No cipher and no passphrase, so the key file can be read without a prompt.
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
}

} // namespace

TEST(StandinTls, TokenAnnouncesTheHttpsSyncAddressThatServesTheStream)
{
  QTemporaryDir dir;
  standin::Options o = seededOptions(dir);
  o.tlsCertFile = dir.filePath("cert.pem").toStdString();
  o.tlsKeyFile = dir.filePath("key.pem").toStdString();
  // The files must exist before the server is given their paths. The directory is declared before
  // the server and therefore outlives it.
  writeTestCertificate(o.tlsCertFile, o.tlsKeyFile);
  standin::Server server(o);
  server.start();
  ASSERT_GT(server.tlsSyncPort(), 0);

  httplib::Client rest("127.0.0.1", server.restPort());
  auto login = rest.Post("/auth/login", Json{{"email", "a@test.kavelo"}, {"password", kPassword}}.dump(),
                         "application/json");
  ASSERT_TRUE(login);
  std::string apiToken = Json::parse(login->body)["data"]["token"].get<std::string>();
  auto token = rest.Post("/powersync/token", {{"Authorization", "Bearer " + apiToken}},
                         Json{{"organization_id", kOrgA}}.dump(), "application/json");
  ASSERT_TRUE(token);
  Json answer = Json::parse(token->body);
  EXPECT_EQ(answer["powersync_url"], server.tlsSyncUrl());
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // port open.
  EXPECT_EQ(answer["powersync_url"].get<std::string>().rfind("https://127.0.0.1:", 0), 0u);

  // Connects to the announced address itself, so the stream runs over TLS with the token from the
  // same answer.
  StreamReader stream(server.tlsSyncUrl(), answer["powersync_token"].get<std::string>(),
                      Json{{"buckets", Json::array()}, {"parameters", {{"organization_id", kOrgA}}}});
  ASSERT_TRUE(stream.waitFor([](auto &l) { return countKey(l, "checkpoint_complete") >= 1; }));
  EXPECT_TRUE(stream.lines().front().contains("checkpoint"));
}
