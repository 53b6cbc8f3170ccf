#pragma once

#include <QString>
#include <QVariant>

#include <stdexcept>

// A call made at a moment the data does not allow (no main storage, the main storage deactivated …).
// what() is the message; toString() the text form "Bad state: " + message.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString &message) : std::runtime_error(message.toStdString()), message(message) {}
    QString toString() const { return QStringLiteral("Bad state: ") + message; }
    QString message;
};

// A call with an argument that cannot be used. Text form "Invalid argument(s): " + message; one
// that names the argument and keeps the rejected value reads "Invalid argument (name): message: value".
class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(const QString &message) : std::invalid_argument(message.toStdString()), message(message) {}
    ArgumentError(const QString &name, const QString &message, const QVariant &invalidValue)
        : std::invalid_argument(textOf(name, message, invalidValue).toStdString()), message(message), name(name),
          invalidValue(invalidValue)
    {
    }
    QString toString() const
    {
        return name.isEmpty() ? QStringLiteral("Invalid argument(s): ") + message : textOf(name, message, invalidValue);
    }
    QString message;
    QString name;
    QVariant invalidValue;

private:
    static QString textOf(const QString &name, const QString &message, const QVariant &value)
    {
        return QStringLiteral("Invalid argument (%1): %2: %3").arg(name, message, value.toString());
    }
};
