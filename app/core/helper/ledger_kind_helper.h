#pragma once

#include <QColor>
#include <QString>

#include <optional>

struct LedgerKindBadge {
    QColor color;
    QString label; // Arabic in every language
};

// Colour and label of a money-ledger entry kind.
class LedgerKindHelper {
public:
    static LedgerKindBadge badge(const std::optional<QString> &kind);
};
