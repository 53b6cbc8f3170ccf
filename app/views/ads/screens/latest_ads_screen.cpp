/*
 * Shows two searchable lists of cards, the latest ads and the latest products. Each screen keeps
 * its records and gives AdsRecordListPage their titles with a function that builds the card for an
 * index, so titles and records must stay in the same order. Cards are put together from the shared
 * AdsListParts blocks, and optional blocks are added only when the record has the data. Tapping an
 * ad's picture opens a modal preview, whose image may arrive after the preview has been shown or
 * even closed.
 */
#include "views/ads/screens/latest_ads_screen.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/zoomable_image_view.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/wrapped_label.h"
#include "views/ads/widgets/ads_list_parts.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AdsListParts;

namespace {
const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kOrange = QColor::fromRgba(0xFFF97316);

QLabel *cardTitle(const QString &text, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    label->setObjectName(QStringLiteral("card_title"));
    QFont f = label->font();
    f.setPixelSize(20);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Read from the asset at each call, which happens only when a picture cannot be shown.
QImage logo() { return QImage(ImageHelper::assetFile(ImageHelper::kLogoAsset)); }

// The preview's picture: the viewer, with a spinner while a web picture loads and the logo when
// it cannot be had.
QWidget *previewPicture(const QString &reference, QWidget *parent)
{
    auto *viewer = new ZoomableImageView(4, parent);
    const QString ref = reference.trimmed();
    if (ImageHelper::isWebReference(ref)) {
        auto *spinner = new CustomLoadingWidget(24, QColor(), viewer);
        spinner->setObjectName(QStringLiteral("preview_loading"));
        // The picture may come after the preview is closed and both widgets are gone, so they are
        // held by guarded pointers instead of plain ones.
        QPointer<ZoomableImageView> target(viewer);
        QPointer<CustomLoadingWidget> busy(spinner);
        NetworkPictureLoader::instance().fetch(QUrl(ref), viewer, [target, busy](const std::optional<QImage> &image) {
            // The spinner goes on success and on failure alike; an empty answer then puts the logo
            // in the viewer.
            if (busy)
                busy->deleteLater();
            if (target)
                target->setImage(image ? *image : logo());
        });
    } else {
        QImage image;
        if (!ref.isEmpty()) {
            QImageReader reader(ImageHelper::assetFile(ref));
            // Set before read(), which fails for an image that would need more memory than this.
            // The limit is a static setting of QImageReader and so holds for other readers in the
            // process too.
            reader.setAllocationLimit(NetworkPictureLoader::kAllocationLimitMb);
            image = reader.read();
        }
        // A null image covers an empty reference, a missing asset and a failed read, and each of
        // them shows the logo.
        viewer->setImage(image.isNull() ? logo() : image);
    }
    return viewer;
}
} // namespace

LatestAdsScreen::LatestAdsScreen(QList<AdsOfferModel> offers, QWidget *parent)
    : AdsRecordListPage(tx(u"أحدث الإعلانات", u"Latest Ads", u"En Son İlanlar"),
                        tx(u"ابحث باسم الإعلان", u"Search by ad name", u"İlan adına göre ara"), parent),
      offers_(std::move(offers))
{
    setObjectName(QStringLiteral("LatestAdsScreen"));
    // Done in the body because offers_ is filled only after the base class is constructed. The
    // function reads offers_ by index whenever a card is built, so the list must not be reordered
    // after this call.
    setRecords(recordTitles(offers_), [this](int i) { return _buildAdCard(offers_.at(i)); });
}

QWidget *LatestAdsScreen::_buildAdCard(const AdsOfferModel &offer)
{
    auto *card = new AdsRecordCard(content());
    auto *column = card->column();
    QWidget *picture = cardPicture(offer.image, card);
    auto *tap = new AppTappable(picture, {}, {}, card);
    tap->setObjectName(QStringLiteral("ad_picture"));
    QPointer<LatestAdsScreen> self(this);
    // The tap keeps its own copy of the offer and a guarded pointer to the screen, which may be
    // gone when the tap is handled. The preview is a coroutine, so it is started detached and the
    // handler returns at once.
    tap->setOnTap([self, offer] {
        if (self)
            startDetached(_showImagePreview(self, offer));
    });
    // This layout sits on the picture itself, so the status chip and the magnifier lie over the
    // image.
    auto *overlay = new QHBoxLayout(picture);
    overlay->setContentsMargins(14, 14, 14, 14);
    overlay->addWidget(statusChip(offer.status, picture), 0, Qt::AlignTop | Qt::AlignLeft | Qt::AlignAbsolute);
    overlay->addStretch();
    auto *zoom = new QLabel(picture);
    zoom->setFixedSize(36, 36);
    zoom->setAlignment(Qt::AlignCenter);
    zoom->setPixmap(ImageHelper::appSvgImage(QStringLiteral("scale"), Qt::white, 18, 18));
    // The radius is half of the 36-pixel side, which makes the background a circle.
    zoom->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 71); border-radius: 18px; }"));
    overlay->addWidget(zoom, 0, Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute);
    overlay->setDirection(QBoxLayout::LeftToRight);
    column->addWidget(tap);
    column->addSpacing(14);
    column->addWidget(cardTitle(offer.title, card));
    column->addSpacing(18);
    auto *dates = new QHBoxLayout();
    dates->setSpacing(12);
    // Equal stretch gives both date blocks the same width.
    dates->addWidget(metaBlock(ColorsManager::bluePrimaryDegree100Color(), ColorsManager::brandBlue(), QStringLiteral("calendar"),
                               tx(u"من تاريخ", u"From Date", u"Başlangıç Tarihi"), formatDate(offer.startDate), false, card), 1);
    dates->addWidget(metaBlock(ColorsManager::greenTint(), kGreen, QStringLiteral("calendar"), tx(u"إلى تاريخ", u"To Date", u"Bitiş Tarihi"),
                               formatDate(offer.endDate), false, card), 1);
    column->addLayout(dates);
    // The gap is added together with its block, so a card without a file has no empty space there.
    if (!offer.file.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(fileBlock(offer.file, card));
    }
    if (!offer.url.isEmpty()) {
        column->addSpacing(16);
        column->addWidget(linkButton(tx(u"عرض المزيد", u"See More", u"Daha Fazla Gör"), offer.url, card));
    }
    return card;
}

// Takes the offer by value, because a coroutine can outlive the caller's object, and a reference
// would then dangle after the first wait.
QCoro::Task<void> LatestAdsScreen::_showImagePreview(QWidget *context, AdsOfferModel offer)
{
    auto *panel = new QWidget();
    panel->setObjectName(QStringLiteral("image_preview"));
    auto *stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    QWidget *viewer = previewPicture(offer.image, panel);
    stack->addWidget(viewer);
    auto *close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("preview_close"));
    close->setFixedSize(40, 40);
    close->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("close"), Qt::white, 18, 18)));
    close->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 92); border-radius: 20px; border: none; }"));
    // The panel is the receiver of the connection, so the handler ends with it.
    QObject::connect(close, &QToolButton::clicked, panel, [panel] { ModalLayer::close(panel); });
    // The close button keeps to the top right corner of the panel.
    class Corner : public QObject {
    public:
        Corner(QWidget *panel, QWidget *button) : QObject(panel), panel_(panel), button_(button) { panel->installEventFilter(this); }
        // Places the button at each resize of the panel: at a width of 600 its left edge is 600 -
        // 40 - 12 = 548. The button is in no layout, and is raised so that the viewer, which fills
        // the panel, does not cover it. Returning false lets the panel handle the event as usual.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize) {
                button_->move(panel_->width() - button_->width() - 12, 12);
                button_->raise();
            }
            return false;
        }

    private:
        QWidget *panel_;
        QWidget *button_;
    };
    // Owned by the panel through the QObject parent, so it needs no pointer or delete here.
    new Corner(panel, close);
    ModalLayer::Options options;
    options.barrierColor = QColor::fromRgba(0xEB000000); // black at 92 %
    options.margins = QMargins(12, 12, 12, 12);
    // The size follows the layer: 24 is the 12-pixel margin on both sides, so a layer 800 wide
    // gives a panel of 776.
    options.adjust = [](const QWidget *layer, ModalLayer::Options &o) {
        o.width = layer->width() - 24;
        o.maxHeight = layer->height() - 24;
    };
    co_await ModalLayer::open(context, panel, options);
}

LatestProductsScreen::LatestProductsScreen(QList<AdsLatestProductModel> products, QWidget *parent)
    : AdsRecordListPage(tx(u"أحدث المنتجات", u"Latest Products", u"En Son Ürünler"),
                        tx(u"ابحث باسم المنتج", u"Search by product name", u"Ürün adına göre ara"), parent),
      products_(std::move(products))
{
    setObjectName(QStringLiteral("LatestProductsScreen"));
    // As with the ads, the index passed in counts in products_, which is already filled at this
    // point.
    setRecords(recordTitles(products_), [this](int i) { return _buildProductCard(products_.at(i), content()); });
}

// Unlike the ad card, the picture here is not tappable and the status chip stands in a row below
// it.
QWidget *LatestProductsScreen::_buildProductCard(const AdsLatestProductModel &product, QWidget *parent)
{
    auto *card = new AdsRecordCard(parent);
    auto *column = card->column();
    column->addWidget(cardPicture(product.image, card));
    column->addSpacing(12);
    auto *chips = new QHBoxLayout();
    chips->addWidget(statusChip(product.status, card));
    chips->addStretch();
    const QString cost = product.publishCost.trimmed();
    // A blank cost adds no pill. Otherwise the text is shown as stored, without number formatting:
    // "50" becomes "50 IL".
    if (!cost.isEmpty()) {
        QWidget *pill = infoChip(ColorsManager::greenTint(), kGreen, QString(), cost + QStringLiteral(" IL"), card);
        pill->setObjectName(QStringLiteral("cost_pill"));
        chips->addWidget(pill);
    }
    column->addLayout(chips);
    column->addSpacing(14);
    column->addWidget(cardTitle(product.title, card));
    column->addSpacing(16);
    auto *blocks = new QHBoxLayout();
    blocks->setSpacing(12);
    blocks->addWidget(metaBlock(ColorsManager::bluePrimaryDegree100Color(), ColorsManager::brandBlue(), QStringLiteral("calendar"),
                                tx(u"التاريخ", u"Date", u"Tarih"), formatDate(product.publishDate), true, card), 1);
    blocks->addWidget(metaBlock(ColorsManager::orangeTint(), kOrange, QStringLiteral("time"), tx(u"الفترة الزمنية", u"Time Period", u"Zaman Aralığı"),
                                AppLocalizations::forActiveLanguage().stagnantDaysCount(int(product.publishDuration)), true, card),
                      1);
    column->addLayout(blocks);
    // A file of spaces alone counts as none; the block itself receives the text untrimmed.
    if (!product.file.trimmed().isEmpty()) {
        column->addSpacing(12);
        column->addWidget(fileBlock(product.file, card));
    }
    // This gap is added with or without a link, so a card that has no link ends with 16 pixels of
    // space.
    column->addSpacing(16);
    if (!product.link.trimmed().isEmpty())
        column->addWidget(linkButton(tx(u"فتح الرابط", u"Open Link", u"Bağlantıyı Aç"), product.link, card));
    return card;
}
