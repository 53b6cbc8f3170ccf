/*
 * Shows the profile picture in a circle and lets the user replace it through a picker dialog. A
 * tap opens PickImageOptions, which waits for a file, passes it to its callback and closes its
 * dialog. The callback starts _handleImageSelection, which covers the circle with a loading veil
 * for a moment and then reports the file to the owner of the widget. The displayed image changes
 * only through setImage. Both classes hold a busy_ flag of their own and redraw after changing it.
 */
#include "views/settings/widgets/custom_personal_image.h"

#include "core/helper/image_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/owned_wait.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/icon_text.h"
#include "core/widgets/modal_layer.h"
#include "views/settings/widgets/live_text.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QBitmap>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>


namespace {

// Turns the wait for the dialog into a plain task that openPicker can start without waiting for
// it.
QCoro::Task<void> showPicker(QWidget *context, QWidget *picker)
{
    co_await CustomAlertMixin::showAlert(context, picker, 0.4, 0);
}

} // namespace

CustomPersonalImage::CustomPersonalImage(std::optional<QString> image, std::function<void(const QString &)> onSelected,
                                         QWidget *parent)
    : QWidget(parent), image_(std::move(image)), onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("CustomPersonalImage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    circle_ = new QLabel;
    circle_->setObjectName(QStringLiteral("personal_image_picture"));
    circle_->setAlignment(Qt::AlignCenter);
    // A child of the circle, so it lies over the picture and moves with it. It isn't in a layout,
    // which is why sizeCircle sets its geometry by hand.
    veil_ = new QWidget(circle_);
    auto *veilLayout = new QVBoxLayout(veil_);
    veilLayout->addWidget(new CustomLoadingWidget(24, Qt::white, veil_), 0, Qt::AlignCenter);
    veil_->hide();
    auto *tap = new AppTappable(circle_, [this] { openPicker(false); }, {}, this);
    tap->setObjectName(QStringLiteral("personal_image_circle"));
    column->addWidget(tap, 0, Qt::AlignHCenter);
    auto *link = liveText(new QLabel, {u"تغيير صورتك الشخصية", u"Change your profile picture", u"Profil resmini değiştir"});
    QFont f = link->font();
    f.setPixelSize(20);
    link->setFont(f);
    link->setStyleSheet(QStringLiteral("color: #0277BF;"));
    auto *linkTap = new AppTappable(link, [this] { openPicker(true); }, {}, this);
    linkTap->setObjectName(QStringLiteral("personal_image_change"));
    column->addWidget(linkTap, 0, Qt::AlignHCenter);
    // The circle is 105 across on desktop-wide windows and 80 otherwise; the link shows on desktop only.
    settingsForms(this).desktopOnly(linkTap).on([this](bool desktop) {
        // Size first, then render: the picture is scaled to the current width of the circle and
        // would keep the old size in the other order.
        sizeCircle(desktop);
        render();
    });
}

// The halved side is an integer, so 105 gives a radius of 52 and 80 gives 40. The veil gets the
// same size and radius to cover the circle exactly.
void CustomPersonalImage::sizeCircle(bool desktop)
{
    const int side = desktop ? 105 : 80;
    circle_->setFixedSize(side, side);
    circle_->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: %1px;").arg(side / 2));
    veil_->setGeometry(0, 0, side, side);
    veil_->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.4); border-radius: %1px;").arg(side / 2));
}

// Passing no value returns the circle to the camera icon.
void CustomPersonalImage::setImage(std::optional<QString> image)
{
    image_ = std::move(image);
    render();
}

// Redraws from image_, busy_ and the size of the circle, so it must be called after a change to
// any of them.
void CustomPersonalImage::render()
{
    const int side = circle_->width();
    // A file that can't be loaded gives a null pixmap and ends up at the camera icon, just like no
    // image at all.
    QPixmap picture = image_ ? QPixmap(*image_) : QPixmap();
    if (!picture.isNull()) {
        // The transparent fill is needed because a new pixmap has undefined content, which would
        // show in the corners outside the clip.
        QPixmap round(side, side);
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addEllipse(0, 0, side, side);
        p.setClipPath(clip);
        // Expanding fills the circle without distortion and lets the longer side run over. A 200
        // by 100 picture becomes 210 by 105 in a circle of 105; drawn from the top left corner,
        // its left half is seen.
        p.drawPixmap(0, 0, picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        // Painting has to end before the pixmap is handed to the label.
        p.end();
        circle_->setPixmap(round);
    } else {
        // The icon takes a third of the circle: 35 of 105, or 26 of 80.
        circle_->setPixmap(ImageHelper::appSvgImage(QStringLiteral("camera2"), palette().color(QPalette::Base), side / 3, side / 3));
    }
    veil_->setVisible(busy_);
}

void CustomPersonalImage::openPicker(bool isChange)
{
    // The dialog may still deliver a file after this widget has been destroyed, so the callback
    // holds a guarded pointer and then does nothing.
    QPointer<CustomPersonalImage> self(this);
    auto *picker = new PickImageOptions(
        [self](const QString &file) {
            if (self)
                startDetached(self->_handleImageSelection(file), self);
        },
        isChange);
    startDetached(showPicker(this, picker));
}

// The path is taken by value because the reference given to the picker callback may not last
// through the wait below.
QCoro::Task<void> CustomPersonalImage::_handleImageSelection(QString file)
{
    busy_ = true;
    render();
    // If the wait reports false, the coroutine ends at once and touches no more members, as the
    // widget may no longer exist.
    if (!co_await sleepWhileAlive(this, 300))
        co_return;
    // The new path goes to the owner only and image_ stays as it is; the owner has to call
    // setImage for the picture to change.
    if (onSelected_)
        onSelected_(file);
    busy_ = false;
    render();
}

// Builds one of two forms: a title with camera and file rows when not on desktop, or a picture
// area with an upload button on desktop. isChange affects nothing but the text of that button.
PickImageOptions::PickImageOptions(std::function<void(const QString &)> onPicked, bool isChange, QWidget *parent)
    : QWidget(parent), onPicked_(std::move(onPicked))
{
    setObjectName(QStringLiteral("PickImageOptions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    if (!SettingsPageFrame::isDesktop()) {
        auto *title = new QLabel(tx(u"تغيير صورتك الشخصية", u"Change your profile picture", u"Profil resmini değiştir"), this);
        QFont f = title->font();
        f.setPixelSize(16);
        title->setFont(f);
        column->addWidget(title);
        auto line = [this] {
            auto *l = new QFrame(this);
            l->setFrameShape(QFrame::HLine);
            return l;
        };
        column->addWidget(line());
        auto *camera = new IconText([this] { startDetached(_handlePickImage(true), this); },
                                    tx(u"التقاط صورة", u"Take a photo", u"Fotoğraf çek"), QStringLiteral("camera"), {}, this);
        camera->setObjectName(QStringLiteral("pick_camera"));
        column->addWidget(camera);
        column->addWidget(line());
        auto *files = new IconText([this] { startDetached(_handlePickImage(false), this); },
                                   tx(u"اختر من الملفّات الموجودة", u"Choose from existing files", u"Mevcut dosyalardan seç"),
                                   QStringLiteral("folder-open"), {}, this);
        files->setObjectName(QStringLiteral("pick_files"));
        column->addWidget(files);
        // The narrow form has no picture or busy box, so picture_ isn't set and showBusy has
        // nothing to switch.
        return;
    }
    auto *picture = new QLabel(this);
    picture->setFixedSize(132, 132);
    picture->setPixmap(ImageHelper::appSvgImage(QStringLiteral("camera2"), QColor::fromRgba(0xFF0277BF), 132, 132));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    picture_ = picture;
    // While a file is being picked: a rounded box of the same size with a small loading indicator.
    auto *busyBox = new QFrame(this);
    busyBox->setObjectName(QStringLiteral("pick_busy_box"));
    busyBox->setFixedSize(132, 132);
    busyBox->setStyleSheet(QStringLiteral("#pick_busy_box { background: rgba(2, 119, 191, 0.06); border-radius: 16px; }"));
    auto *busyLayout = new QVBoxLayout(busyBox);
    busyLayout->addWidget(new CustomLoadingWidget(24, QColor::fromRgba(0xFF0277BF), busyBox), 0, Qt::AlignCenter);
    column->addWidget(busyBox, 0, Qt::AlignHCenter);
    busyBox_ = busyBox;
    // Comes after both widgets are stored and hides the busy box at the start, as the two would
    // otherwise be visible together.
    showBusy();
    auto *browse = new QLabel(tx(u"تصفح صورك...", u"Browse your photos...", u"Fotoğraflarına göz at..."), this);
    QFont bf = browse->font();
    bf.setPixelSize(18);
    bf.setWeight(QFont::DemiBold);
    browse->setFont(bf);
    browse->setAlignment(Qt::AlignCenter);
    column->addWidget(browse);
    auto *hint = new QLabel(tx(u"JPG, GIF أو PNG. الحد الأقصى 4MB", u"JPG, GIF OR PNG. Max 4MB", u"JPG, GIF veya PNG. Maksimum 4MB"), this);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    CustomButton::Args args;
    args.text = isChange ? tx(u"تغيير الصورة الحالية", u"Change current picture", u"Mevcut resmi değiştir")
                         : tx(u"رفع صورة جديدة", u"Upload a new picture", u"Yeni bir resim yükle");
    args.prefixIcon = QStringLiteral("add");
    args.onTap = [this] { startDetached(_handlePickImage(false), this); };
    auto *button = new CustomButton(args, this);
    button->setObjectName(QStringLiteral("pick_upload"));
    column->addWidget(button);
}

// Swaps picture and busy box, which have the same 132 by 132 size, so the dialog doesn't jump. The
// test of picture_ covers busyBox_ too, since the constructor sets them together.
void PickImageOptions::showBusy()
{
    if (!picture_)
        return;
    picture_->setVisible(!busy_);
    busyBox_->setVisible(busy_);
}

QCoro::Task<void> PickImageOptions::_handlePickImage(bool camera)
{
    // A second tap during a running pick is dropped, which keeps two system pickers from being
    // requested at once. This also holds in the narrow form, where nothing shows the busy state.
    if (busy_)
        co_return;
    QPointer<PickImageOptions> self(this);
    busy_ = true;
    showBusy();
    const ImageSource source = camera ? ImageSource::camera : ImageSource::gallery;
    const std::optional<QString> file = co_await PickerHelper::pickImage(source);
    // The dialog can be closed and destroyed while the pick runs, so no member may be used before
    // this check.
    if (!self)
        co_return;
    // Reset before the result is examined, so that a pick without a file leaves the dialog open
    // and ready for another try.
    busy_ = false;
    showBusy();
    if (!file)
        co_return;
    // The callback runs before the dialog is closed, because closing may destroy this object
    // together with onPicked_.
    if (onPicked_)
        onPicked_(*file);
    ModalLayer::close(this);
}
