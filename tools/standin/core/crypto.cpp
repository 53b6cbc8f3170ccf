/*
 * Wraps OpenSSL for random bytes, text encodings, digests, password hashes and ids, with
 * std::string serving as the byte buffer throughout. makePasswordHash and verifyPasswordHash share
 * one text format and must change together. Both UUID functions set the version and variant bits
 * and then format 16 bytes the same way. Failures of the random source or of PBKDF2 throw, while
 * decoding and password checks report bad input by returning false.
 */
#include "crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace standin {

// RAND_bytes returns 1 only on success; without the check a failure could pass off the zero-filled
// buffer as random.
std::string randomBytes(size_t count)
{
  std::string out(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("random source failed");
  return out;
}

// The loop reads unsigned char so that bytes above 127 do not become negative indexes: the byte
// 0xAF gives "af".
static std::string toHex(const std::string &bytes)
{
  static const char *digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string randomHex(size_t bytes) { return toHex(randomBytes(bytes)); }

std::string base64Encode(const std::string &bytes)
{
  // EVP_EncodeBlock also writes a closing NUL, hence the extra byte. For 16 bytes the buffer is 25
  // long, the call returns 24, and the resize drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                          reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string base64UrlEncode(const std::string &bytes)
{
  std::string s = base64Encode(bytes);
  while (!s.empty() && s.back() == '=')
    s.pop_back();
  for (char &c : s) {
    if (c == '+')
      c = '-';
    else if (c == '/')
      c = '_';
  }
  return s;
}

// Accepts only the unpadded URL alphabet: "+", "/" and "=" are refused. On failure out is left
// untouched.
bool base64UrlDecode(const std::string &text, std::string &out)
{
  std::string s = text;
  for (char &c : s) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
    else if (!(isalnum(static_cast<unsigned char>(c))))
      return false;
  }
  // A length of 4n + 1 would need three padding characters, which no base64 text has, as one
  // leftover character holds only 6 bits.
  size_t pad = (4 - s.size() % 4) % 4;
  if (pad == 3)
    return false;
  s.append(pad, '=');
  std::string buf(s.size() / 4 * 3 + 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(buf.data()),
                          reinterpret_cast<const unsigned char *>(s.data()), static_cast<int>(s.size()));
  if (n < 0)
    return false;
  // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ" becomes "QQ==", the call returns 3,
  // and taking off the 2 leaves one byte.
  buf.resize(static_cast<size_t>(n) - pad);
  out = buf;
  return true;
}

std::string sha256Hex(const std::string &data)
{
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char *>(data.data()), data.size(), digest);
  return toHex(std::string(reinterpret_cast<char *>(digest), sizeof digest));
}

// Returns the 32 raw bytes, not hex, so callers have to encode them before using them as text.
std::string hmacSha256(const std::string &key, const std::string &data)
{
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(data.data()),
       data.size(), out, &len);
  return std::string(reinterpret_cast<char *>(out), len);
}

std::string pbkdf2Sha256(const std::string &password, const std::string &salt, int iterations, size_t keyLength)
{
  if (iterations < 1)
    throw std::invalid_argument("iterations");
  std::string out(keyLength, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char *>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(keyLength),
                        reinterpret_cast<unsigned char *>(out.data())) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

// The iteration count and salt travel inside the string, so verification can repeat the derivation
// even after the count for new hashes changes. Base64 has no "$", which keeps the four parts
// separable.
std::string makePasswordHash(const std::string &secret, int iterations)
{
  std::string salt = randomBytes(16);
  std::string key = pbkdf2Sha256(secret, salt, iterations, 32);
  return "pbkdf2_sha256$" + std::to_string(iterations) + "$" + base64Encode(salt) + "$" + base64Encode(key);
}

// Takes padded standard base64, as base64Encode writes it. A 24-character salt ending in "=="
// decodes to 18 bytes, less 2 for the padding, which gives back 16.
static bool base64Decode(const std::string &text, std::string &out)
{
  if (text.size() % 4 != 0)
    return false;
  std::string buf(text.size() / 4 * 3 + 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(buf.data()),
                          reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
  if (n < 0)
    return false;
  size_t pad = 0;
  if (!text.empty() && text.back() == '=')
    pad = (text.size() > 1 && text[text.size() - 2] == '=') ? 2 : 1;
  buf.resize(static_cast<size_t>(n) - pad);
  out = buf;
  return true;
}

// Splits the stored text at "$", derives a key of the stored key's length from the secret, and
// compares the two. Malformed text counts as a mismatch.
bool verifyPasswordHash(const std::string &secret, const std::string &stored)
{
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = stored.find('$', start);
    parts.push_back(stored.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos)
      break;
    start = p + 1;
  }
  if (parts.size() != 4 || parts[0] != "pbkdf2_sha256")
    return false;
  int iterations = 0;
  try {
    // stoi throws on text that is not a number and on one too large for an int; both end as a
    // failed check.
    iterations = std::stoi(parts[1]);
  } catch (...) {
    return false;
  }
  std::string salt, key;
  // An empty key must be refused, since a derived key of length 0 would equal it for whatever
  // secret was given.
  if (iterations < 1 || !base64Decode(parts[2], salt) || !base64Decode(parts[3], key) || key.empty())
    return false;
  return constantTimeEquals(pbkdf2Sha256(secret, salt, iterations, key.size()), key);
}

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not show where two equally long values differ.
bool constantTimeEquals(const std::string &a, const std::string &b)
{
  if (a.size() != b.size())
    return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

static std::string formatUuid(unsigned char *b)
{
  std::string hex = toHex(std::string(reinterpret_cast<char *>(b), 16));
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

// The same name gives the same id on every run, which lets callers find rows they wrote before.
// Changing the prefix or the hash would change all these ids and cut stored rows off from their
// names.
std::string stableUuid(const std::string &name)
{
  unsigned char digest[SHA_DIGEST_LENGTH];
  std::string input = "kavelo-standin:" + name;
  SHA1(reinterpret_cast<const unsigned char *>(input.data()), input.size(), digest);
  // Keeps the low bits of the hash and sets version 5 and the standard variant: 0xAB in byte 6
  // becomes 0x5B. Only the first 16 of the 20 digest bytes are used.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
  return formatUuid(digest);
}

std::string randomUuid()
{
  std::string r = randomBytes(16);
  auto *b = reinterpret_cast<unsigned char *>(r.data());
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  return formatUuid(b);
}

// The first four SHA-256 bytes read with the highest first, whatever the machine's byte order: 01
// 02 03 04 gives 0x01020304.
uint32_t opChecksum(const std::string &text)
{
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char *>(text.data()), text.size(), digest);
  return (uint32_t(digest[0]) << 24) | (uint32_t(digest[1]) << 16) | (uint32_t(digest[2]) << 8) | uint32_t(digest[3]);
}

} // namespace standin
