#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// An image field: label, a box with the placeholder or the chosen file's thumbnail and a remove
// button, and "Image is required" when required and empty.
class ImagePickerField : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::optional<QString> file;
        bool isRequired = false;
        QColor backgroundColor;
        std::function<void()> onPick;
        QString placeholder;  // empty: "No image selected"
        QString label;        // empty: "Image"
        std::function<void()> onRemove;
    };
    explicit ImagePickerField(Args args, QWidget *parent = nullptr);
    void setFile(std::optional<QString> file);
    // Switches the required mark: "Image is required" shows while it is on and no file is set.
    void setRequired(bool required);
    QString placeholderText() const;
    bool showsRequired() const;
    QWidget *box() const { return box_; }
    QWidget *removeButton() const { return remove_; }

private:
    void refresh();

    Args args_;
    QLabel *label_ = nullptr;
    QWidget *box_ = nullptr;
    QLabel *placeholder_ = nullptr;
    QWidget *remove_ = nullptr;
    QLabel *thumb_ = nullptr;
    QLabel *required_ = nullptr;
};

// The attachments section of forms: an optional image field with its own placeholder.
class CustomImageSection : public ImagePickerField {
    Q_OBJECT
public:
    CustomImageSection(std::optional<QString> file, std::function<void()> onPick, std::function<void()> onRemove,
                       QString label = {}, QColor backgroundColor = {}, QWidget *parent = nullptr);
};
