#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The profile picture circle (105 on desktop, 80 otherwise): the picked file, or the camera icon
// without one. A tap opens the image source picker; a picked file comes back through onSelected.
class CustomPersonalImage : public QWidget {
    Q_OBJECT
public:
    CustomPersonalImage(std::optional<QString> image, std::function<void(const QString &)> onSelected,
                        QWidget *parent = nullptr);
    void setImage(std::optional<QString> image);
    bool busy() const { return busy_; }
    QCoro::Task<void> _handleImageSelection(QString file);

private:
    void openPicker(bool isChange);
    void render();
    void sizeCircle(bool desktop);
    std::optional<QString> image_;
    std::function<void(const QString &)> onSelected_;
    bool busy_ = false;
    QLabel *circle_ = nullptr;
    QWidget *veil_ = nullptr;
};

// The image source picker in a dialog: the photo and file rows below 1200 pixels, the browse panel
// with its button at 1200 and above. Where no camera source exists the camera row opens the file
// chooser, as the image picker does.
class PickImageOptions : public QWidget {
    Q_OBJECT
public:
    PickImageOptions(std::function<void(const QString &)> onPicked, bool isChange, QWidget *parent = nullptr);
    QCoro::Task<void> _handlePickImage(bool camera = false);

private:
    void showBusy();
    std::function<void(const QString &)> onPicked_;
    bool busy_ = false;
    QWidget *picture_ = nullptr;  // desktop: the illustration, or while busy
    QWidget *busyBox_ = nullptr;  // the rounded box with its loading indicator
};
