/*
 * Value types for server replies, in which an envelope carries its payload in an optional data
 * member: UserBaseResponse holds a Data, which may hold a User, and OtpBaseResponse holds an Otp.
 * The defaulted comparisons go member by member into the nested records, and an absent text
 * differs from an empty one.
 */
#pragma once

#include "models/auth/user.h"

// The answer envelopes of sign-in, profile, sync token and password reset calls.
struct Data {
    using Json = nlohmann::ordered_json;
    std::optional<User> user;
    std::optional<QString> token;
    std::optional<QString> tokenType;

    static Data fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Data &) const = default;
};

struct UserBaseResponse {
    using Json = nlohmann::ordered_json;
    // A default-built envelope holds false; fromJson either replaces it with the received value or
    // throws.
    bool status = false;
    QString message;
    std::optional<Data> data;

    static UserBaseResponse fromJson(const Json &json); // "status" and "message" required
    Json toJson() const;
    bool operator==(const UserBaseResponse &) const = default;
};

struct PowerSyncTokenModel {
    using Json = nlohmann::ordered_json;
    std::optional<QString> powersyncToken;
    std::optional<QString> expiresAt;
    std::optional<QString> powersyncUrl;

    static PowerSyncTokenModel fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const PowerSyncTokenModel &) const = default;
};

struct Otp {
    using Json = nlohmann::ordered_json;
    std::optional<QString> email;
    std::optional<QString> resetToken;

    static Otp fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Otp &) const = default;
};

struct OtpBaseResponse {
    using Json = nlohmann::ordered_json;
    // Has three states: true, false, and nothing for a missing or null key, so test for a value
    // before reading it.
    std::optional<bool> status;
    std::optional<QString> message;
    std::optional<Otp> data;

    static OtpBaseResponse fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const OtpBaseResponse &) const = default;
};

struct Status {
    using Json = nlohmann::ordered_json;
    bool status = false;
    QString message;

    static Status fromJson(const Json &json); // both keys required
    Json toJson() const;
    bool operator==(const Status &) const = default;
};
