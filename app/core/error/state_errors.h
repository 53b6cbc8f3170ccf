#pragma once

#include <QString>

#include <stdexcept>

// A call made at a moment the data does not allow (no main storage, the main storage deactivated …).
// what() is the message; toString() the text form "Bad state: " + message.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString &message) : std::runtime_error(message.toStdString()), message(message) {}
    QString toString() const { return QStringLiteral("Bad state: ") + message; }
    QString message;
};

// A call with an argument that cannot be used. Text form "Invalid argument(s): " + message.
class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(const QString &message) : std::invalid_argument(message.toStdString()), message(message) {}
    QString toString() const { return QStringLiteral("Invalid argument(s): ") + message; }
    QString message;
};
