/*
 * Builds the field's widgets once and redraws them from args_ in refresh(), which the constructor
 * and both setters end in. Clicks only call onPick and onRemove: the field does not change its own
 * file, so the caller has to pass the outcome back through setFile(). Texts and theme colours are
 * also read in refresh(), so they are as of its last run.
 */
#include "core/widgets/image_picker_field.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ImagePickerField::ImagePickerField(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    label_ = new QLabel(this);
    QFont lf = label_->font();
    setFontPixelSize(lf, 14);
    lf.setWeight(QFont::DemiBold);
    label_->setFont(lf);
    column->addWidget(label_);
    column->addSpacing(7);

    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("image_box"));
    inner->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 14, 16, 14);
    placeholder_ = new QLabel(inner);
    placeholder_->setObjectName(QStringLiteral("image_placeholder"));
    auto *removeBtn = new QPushButton(QStringLiteral("✕"), inner);
    removeBtn->setObjectName(QStringLiteral("image_remove"));
    removeBtn->setFlat(true);
    removeBtn->setStyleSheet(QStringLiteral("QPushButton{color:#F75555;border:none;font-weight:700;}"));
    connect(removeBtn, &QPushButton::clicked, this, [this] {
        if (args_.onRemove)
            args_.onRemove();
    });
    remove_ = removeBtn;
    thumb_ = new QLabel(inner);
    thumb_->setObjectName(QStringLiteral("image_thumbnail"));
    thumb_->setFixedSize(50, 30);
    thumb_->setAlignment(Qt::AlignCenter);
    row->addWidget(placeholder_, 1);
    row->addWidget(remove_);
    row->addSpacing(4);
    row->addWidget(thumb_);
    // Once a file hides the placeholder, this stretch takes over keeping the export icon at the
    // far end.
    row->addStretch();
    auto *exportIcon = new QLabel(inner);
    exportIcon->setPixmap(ImageHelper::appSvgImage(QStringLiteral("export_image"), std::nullopt, 20, 20));
    row->addWidget(exportIcon);
    box_ = new AppTappable(inner, [this] {
        if (args_.onPick)
            args_.onPick();
    });
    column->addWidget(box_);

    required_ = new QLabel(this);
    required_->setObjectName(QStringLiteral("image_required"));
    column->addSpacing(6);
    column->addWidget(required_);
    // Comes last because refresh() uses every widget made above, including box_.
    refresh();
}

// Has no check for an unchanged path, so setting the same path again reads the picture anew.
void ImagePickerField::setFile(std::optional<QString> file)
{
    args_.file = std::move(file);
    refresh();
}

QString ImagePickerField::placeholderText() const
{
    return args_.placeholder.isEmpty() ? tx(u"لم يتم اختيار صورة", u"No image selected", u"Görsel seçilmedi") : args_.placeholder;
}

// Only a missing value counts as no file: an optional that holds an empty string is taken as
// chosen.
bool ImagePickerField::showsRequired() const
{
    return args_.isRequired && !args_.file;
}

void ImagePickerField::refresh()
{
    label_->setText(args_.label.isEmpty() ? tx(u"صورة", u"Image", u"Görsel") : args_.label);
    QPalette lp = label_->palette();
    lp.setColor(QPalette::WindowText, ColorsManager::blackLight900());
    label_->setPalette(lp);
    // HexArgb below writes the alpha first, as #AARRGGBB, which Qt style sheets understand, so a
    // translucent background stays translucent.
    const QColor bg = args_.backgroundColor.isValid() ? args_.backgroundColor : ColorsManager::white();
    // The name must match the one given in the constructor, or findChild() returns null and the
    // call on it crashes. The #image_box selector keeps the border off the labels inside.
    box_->findChild<QWidget *>(QStringLiteral("image_box"))
        ->setStyleSheet(QStringLiteral("#image_box{background:%1;border:1px solid %2;border-radius:8px;}")
                            .arg(bg.name(QColor::HexArgb), ColorsManager::lightGray50().name(QColor::HexArgb)));
    const bool chosen = args_.file.has_value();
    placeholder_->setVisible(!chosen);
    placeholder_->setText(placeholderText());
    QPalette pp = placeholder_->palette();
    pp.setColor(QPalette::WindowText, ColorsManager::grayLight300());
    placeholder_->setPalette(pp);
    remove_->setVisible(chosen);
    thumb_->setVisible(chosen);
    // Without a file the thumbnail keeps its last content, hidden, until another file replaces it.
    if (chosen) {
        QImageReader reader(*args_.file);
        // Must be set before read(). The picture is scaled to exactly this size without keeping
        // its proportions: one of 400 by 400 comes out as 50 by 30.
        reader.setScaledSize(QSize(50, 30));
        const QImage image = reader.read();
        // A file that is absent or cannot be decoded gives a null image. Setting a text on a
        // QLabel clears its pixmap and the other way round, so the mark and a picture never show
        // together.
        if (image.isNull())
            thumb_->setText(QStringLiteral("⚠"));
        else
            thumb_->setPixmap(QPixmap::fromImage(image));
    }
    required_->setText(tx(u"الصورة مطلوبة", u"Image is required", u"Görsel gerekli"));
    required_->setVisible(showsRequired());
    StyleHelper::errorStyle(Responsive::isDesktop(this)).applyTo(required_);
}

void ImagePickerField::setRequired(bool required)
{
    // Leaving early spares refresh() from decoding the chosen file again.
    if (args_.isRequired == required)
        return;
    args_.isRequired = required;
    refresh();
}

// The Args are filled by position, so this list must follow the order of the struct's fields. The
// placeholder is translated once here and kept, unlike the default in placeholderText(), which is
// looked up on each call.
CustomImageSection::CustomImageSection(std::optional<QString> file, std::function<void()> onPick, std::function<void()> onRemove,
                                       QString label, QColor backgroundColor, QWidget *parent)
    : ImagePickerField({std::move(file), false, backgroundColor, std::move(onPick),
                        tx(u"عروض الأسعار، العقود، صور المنتجات", u"Price offers, contracts, product images",
                           u"Fiyat teklifleri, sözleşmeler, ürün görselleri"),
                        std::move(label), std::move(onRemove)},
                       parent)
{
}
