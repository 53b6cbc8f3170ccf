#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// One row of a settings list card: a navigation row (arrow at the end) or a toggle row (a switch).
struct SettingsRowItem {
    QString name;
    QString icon;
    bool isToggle = false;
    std::optional<bool> toggleValue;
    std::function<void()> onTap;
    QString objectName;
};

// A titled card of settings rows separated by dividers; the card never scrolls by itself. A row whose
// toggle value is true has no tap action of its own (its switch still works).
class CustomLabeledShape : public QWidget {
    Q_OBJECT
public:
    CustomLabeledShape(QString label, QList<SettingsRowItem> items, QWidget *parent = nullptr);
    const QList<SettingsRowItem> &items() const { return items_; }
    // The arrow a navigation row shows for the language.
    static QString arrowIcon();

private:
    QList<SettingsRowItem> items_;
};
