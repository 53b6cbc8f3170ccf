#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class FieldMessageLine;
class LabeledTextField;
class MyTextField;
class QLabel;

// Three number fields side by side (the count in boxes, strips and pills): the second and third
// with an optional subtitle under their label and a read-only switch.
class CustomMultiFields : public QWidget {
    Q_OBJECT
public:
    struct Field {
        QString hint = QStringLiteral("0");
        QString label;
        std::optional<QString> subtitle; // second and third only
        bool readOnly = false;           // second and third only
    };
    CustomMultiFields(std::array<Field, 3> fields, std::function<void(const QString &)> onFirstChanged,
                      QWidget *parent = nullptr);

    MyTextField *field(int i) const { return fields_[i]; }
    // Relabels the fields and redraws subtitles and read-only states.
    void update(std::array<Field, 3> fields);
    QString labelText(int i) const;
    std::optional<QString> subtitleText(int i) const;
    // The message shown under a field now; empty when none shows.
    QString messageText(int i) const;

private:
    std::array<MyTextField *, 3> fields_{};
    std::array<QLabel *, 3> labels_{};
    std::array<QLabel *, 3> subtitles_{};
    std::array<FieldMessageLine *, 3> messages_{};
};
