#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// A text map of a card: "label" and "value", and for fields optionally "fullWidth" ("true").
using ReportTextMap = QMap<QString, QString>;

// One card of a report card list, built by the report screen from one row.
struct ReportCardData {
    QString title;
    std::optional<QString> subtitle;
    QList<ReportTextMap> fields;   // the key figures on the card; their values are searched
    QList<ReportTextMap> details;  // the whole row, shown in the detail sheet; not searched
    std::optional<QColor> accentColor;
    std::function<void(QWidget *context)> onTap;        // replaces the detail sheet when set
    std::function<QWidget *(QWidget *context)> builder; // draws the card's content when it gives one

    // The card of one report row: its values under the row's labels, every one in the details and
    // those at `keyFigures` on the card.
    static ReportCardData ofRow(QString title, const QStringList &labels, const QStringList &values, const QList<int> &keyFigures)
    {
        ReportCardData card;
        card.title = std::move(title);
        for (int i : keyFigures)
            card.fields.append({{QStringLiteral("label"), labels.at(i)}, {QStringLiteral("value"), values.at(i)}});
        for (int i = 0; i < labels.size(); ++i)
            card.details.append({{QStringLiteral("label"), labels.at(i)}, {QStringLiteral("value"), values.at(i)}});
        return card;
    }
};

// One entry of a report filter menu: its text, whether it is on (read at every redraw) and the action
// taking its new ticked state.
struct ReportFilterOption {
    QString label;
    std::function<bool()> isSelected;
    std::function<void(bool)> onChanged;
};
