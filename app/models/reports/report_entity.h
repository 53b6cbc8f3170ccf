#pragma once

#include <QString>

#include <optional>

// A dashboard tile or a key-figure card of a report: its icon asset name, title, route, change against
// the previous month in per cent and its value, already formatted.
struct Report {
    std::optional<QString> iconName;
    QString title;
    std::optional<QString> route;
    std::optional<double> changePercent;
    std::optional<QString> value;
    // What the figure counts where another screen counts the same name differently; the card's tooltip.
    std::optional<QString> note;

    bool operator==(const Report &) const = default;
};
