#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CustomReasonDelete;
class CustomListTile;
class WidthForms;
class QVBoxLayout;

// The settings page "Languages": the three languages of the application as choice rows; choosing one
// switches the whole application to it.
class LanguagesScreen : public QWidget {
    Q_OBJECT
public:
    explicit LanguagesScreen(bool inSettingsPane, QWidget *parent = nullptr);

    // The option value selected for a language code: "2" for "en", "3" for "tr", else "1".
    static QString selectedOption(const QString &code);
    QList<CustomReasonDelete *> options() const { return options_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void renderHeading();
    WidthForms *forms_ = nullptr;
    QVBoxLayout *list_ = nullptr;
    CustomListTile *heading_ = nullptr;
    QList<CustomReasonDelete *> options_;
};
