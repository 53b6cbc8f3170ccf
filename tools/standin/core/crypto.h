// Hashing, signing and random helpers of the stand-in (OpenSSL).
#pragma once

#include <cstdint>
#include <string>

namespace standin {

std::string randomBytes(size_t count);
std::string randomHex(size_t bytes);
std::string base64Encode(const std::string &bytes);
std::string base64UrlEncode(const std::string &bytes);
// Empty optional-like result: ok is false when the text is not Base64url.
bool base64UrlDecode(const std::string &text, std::string &out);
std::string sha256Hex(const std::string &data);
std::string hmacSha256(const std::string &key, const std::string &data);
// PBKDF2 with HMAC-SHA-256 (RFC 8018).
std::string pbkdf2Sha256(const std::string &password, const std::string &salt, int iterations, size_t keyLength);
// "pbkdf2_sha256$<iterations>$<salt b64>$<key b64>", the stored form of passwords and PINs.
std::string makePasswordHash(const std::string &secret, int iterations);
bool verifyPasswordHash(const std::string &secret, const std::string &stored);
bool constantTimeEquals(const std::string &a, const std::string &b);
// A stable UUID (version 5 layout over SHA-1) for seed rows, so that seeds are reproducible.
std::string stableUuid(const std::string &name);
std::string randomUuid();
// Checksum of one operation of the sync stream (32 bits).
uint32_t opChecksum(const std::string &text);

} // namespace standin
