#pragma once

#include <QString>

#include <exception>
#include <string>

// The product that already holds a code.
struct CodeOwner {
    QString id;   // never empty
    QString name; // empty when missing
    QString code; // the code as it was tested, trimmed (from the server: the code it names)
    // The owner came from the server and this device does not hold that product as the owner of
    // the code, so it cannot be offered instead. Always false for owners found locally.
    bool notBindableHere = false;

    bool operator==(const CodeOwner &) const = default;
};

// The product columns tested for a code, in this order.
enum class CodeOwnerSource { mainBarcode, qrCode };

// Carries the owner of a code that a new or edited product may not take.
class DuplicateProductCodeException : public std::exception {
public:
    explicit DuplicateProductCodeException(CodeOwner owner);
    const char *what() const noexcept override { return text_.c_str(); }
    // "DuplicateProductCodeException(<code> → <name>)"
    QString toString() const;

    CodeOwner owner;

private:
    std::string text_;
};
