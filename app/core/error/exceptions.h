#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>

// Any transport or HTTP error of a REST call, carrying the decoded body of the answer: a map, a
// list, a text, or null when no answer arrived. The status code is not kept.
class ServerException : public std::exception {
public:
    explicit ServerException(nlohmann::ordered_json body = nullptr) : body(std::move(body)) {}
    const char *what() const noexcept override { return "ServerException"; }

    nlohmann::ordered_json body;
};

// An error of the application's own code.
class AppException : public std::exception {
public:
    AppException(QString message, QString code) : message(std::move(message)), code(std::move(code)) {}

    // The kind's name, " [", the code, "]: " and the message.
    QString toString() const { return kindName() + QStringLiteral(" [") + code + QStringLiteral("]: ") + message; }
    const char *what() const noexcept override;
    virtual QString kindName() const { return QStringLiteral("AppException"); }
    virtual QString userMessage() const { return message; }

    QString message;
    QString code;

private:
    mutable std::string what_;
};

class DatabaseException : public AppException {
public:
    using AppException::AppException;
    QString kindName() const override { return QStringLiteral("DatabaseException"); }
    QString userMessage() const override { return QStringLiteral("Database error occurred. Please try again."); }
};

class ValidationException : public AppException {
public:
    using AppException::AppException;
    QString kindName() const override { return QStringLiteral("ValidationException"); }
    // The validation message itself says what is wrong with the input.
    QString userMessage() const override { return message; }
};

class UnknownException : public AppException {
public:
    using AppException::AppException;
    QString kindName() const override { return QStringLiteral("UnknownException"); }
    QString userMessage() const override { return QStringLiteral("An unexpected error occurred. Please try again."); }
};

// The user message of a server answer (first match wins): the first usable entry of an "errors"
// map, then "message", then "error", then a short plain-text body; otherwise the fallback, or
// "Unexpected Error!, try again".
QString parseServerErrorMessage(const nlohmann::ordered_json &body, std::optional<QString> fallback = std::nullopt);

// For a ServerException the parsed server message; for any other error its text form.
QString messageFromException(const std::exception &error);
QString messageFromException(std::exception_ptr error);

class HttpError;

// Turns any error of the HTTP client into ServerException with the decoded answer body (null when
// no answer arrived), whatever its kind or status.
[[noreturn]] void handleException(const HttpError &error);
