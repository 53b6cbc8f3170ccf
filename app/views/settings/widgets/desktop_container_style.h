#pragma once

#include "core/widgets/custom_button.h"
#include "views/settings/widgets/live_text.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <optional>

// The card that holds a settings page's content: on a desktop-wide window a 32 margin, radius 16,
// a soft shadow, a thin border and an inner padding (sides horizontalPadding, 24 by default; 32 at
// top and bottom); on a narrower window nothing at all.
class DesktopContainerStyle : public QWidget {
    Q_OBJECT
public:
    DesktopContainerStyle(QWidget *content, std::optional<double> horizontalPadding = std::nullopt,
                          std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);
    bool decorated() const { return decorated_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> color_;
    bool decorated_ = false;
};

// A section title of the desktop pages: 20 bold in the main text colour, at the start of the line.
class DesktopTitle : public QLabel {
    Q_OBJECT
public:
    explicit DesktopTitle(const QString &text, QWidget *parent = nullptr);
};

// The content of a settings page in its container, inside a scroll view.
QWidget *scrolledSettingsContent(QWidget *content, QWidget *parent = nullptr,
                                 std::optional<double> horizontalPadding = std::nullopt);

// A small line of an information icon and a text in one colour (icon 14, text 11), as the account
// pages show their notes.
QWidget *settingsNotice(LiveText text, const QColor &colour, QWidget *parent = nullptr);
// The full-width button of a settings form.
CustomButton *settingsButton(const QString &text, const char *objectName, CustomButton::Callback onTap, QWidget *parent,
                             QColor colour = QColor());
class LabeledTextField;
// An e-mail field checked with the e-mail rule once edited; the hint is an example address (a Turkish
// one in Turkish).
LabeledTextField *settingsEmailField(LiveText label, const char *objectName, QWidget *parent);
