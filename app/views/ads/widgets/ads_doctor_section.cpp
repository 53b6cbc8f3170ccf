/*
 * Builds a horizontal strip of doctor cards and, on a tap, a detail panel with biography, contact
 * buttons and work places. The section derives its measures from its own width and the window's
 * size, makes one row wide enough for all doctors, and creates a card only once the row's position
 * brings it near the view; scrolling and resizing both lead to that step. A tap starts a detached
 * coroutine that shows the panel through AppSheet with its own copy of the doctor. The contact
 * buttons turn stored numbers and addresses into URLs for UrlLauncher.
 */
#include "views/ads/widgets/ads_doctor_section.h"

#include "core/config/env_config.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/platform/url_launcher.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/modal_layer.h"
#include "views/ads/widgets/ads_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kBlue = QColor::fromRgba(0xFF0277BF);
const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kOrange = QColor::fromRgba(0xFFF97316);

// Stands in for an empty field so that its label or chip does not collapse to nothing. Only a
// truly empty string is replaced; one made of blanks is shown as it is.
QString dash(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

// An invalid colour, the default, sets no style sheet and leaves the label with its inherited text
// colour.
QLabel *textLabel(const QString &text, int size, bool bold, QWidget *parent, QColor color = QColor())
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(size);
    f.setBold(bold);
    label->setFont(f);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// A box of a detail card on a tint.
QWidget *box(const QColor &ground, QWidget *parent, const QString &name = QStringLiteral("detail_box"))
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    // The rule selects by object name, which keeps the ground and the corners off the widgets
    // inside the box. Giving the box another name afterwards would make it lose this style, so
    // callers pass the name in.
    w->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 14px; }").arg(name, ground.name(QColor::HexArgb)));
    return w;
}

void open(const QUrl &url, bool web)
{
    // The URL and the flag are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures would live in the temporary lambda, which is gone once
    // this statement ends and before a suspended launch resumes.
    startDetached([](QUrl u, bool isWeb) -> QCoro::Task<void> {
        if (isWeb)
            co_await UrlLauncher::launch(u);
        else
            co_await UrlLauncher::launchContact(u);
    }(url, web));
}

// One round button of a contact row.
class _ActionIconButton : public AppTappable {
public:
    // The tap callback goes to the base class, which gets no child widget because the button
    // paints itself from its own copy of the action.
    _ActionIconButton(const _ContactAction &action, QWidget *parent) : AppTappable(nullptr, action.onTap, {}, parent), action_(action)
    {
        setObjectName(QStringLiteral("contact_action"));
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(action_.backgroundColor);
        p.drawEllipse(rect());
        // A ready picture wins over the icon name. The WhatsApp action relies on this: it passes
        // an empty name with a picture, while the others pass a name and a null pixmap that is
        // drawn here in the action's colour.
        const QPixmap shown = action_.picture.isNull() ? ImageHelper::appSvgImage(action_.icon, action_.color, 17, 17) : action_.picture;
        p.drawPixmap((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
    }

private:
    _ContactAction action_;
};

// The gradient header of the detail.
class HeroCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, kBlue);
        g.setColorAt(1, QColor::fromRgba(0xFF4E88F5));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 24, 24);
        p.fillPath(path, g);
    }
};

QWidget *heroChip(const QString &icon, const QString &text, QWidget *parent)
{
    QWidget *chip = box(Qt::white, parent, QStringLiteral("hero_chip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    row->addWidget(ImageHelper::appSvgLabel(icon, kBlue, 15, chip));
    QLabel *label = textLabel(text, 12, true, chip, kBlue);
    label->setObjectName(QStringLiteral("hero_chip_text"));
    row->addWidget(label);
    return chip;
}

QWidget *cardHeading(const QString &icon, const QColor &accent, const QColor &tint, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QWidget *square = box(tint, row, QStringLiteral("heading_square"));
    square->setFixedSize(30, 30);
    auto *inner = new QVBoxLayout(square);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->addWidget(ImageHelper::appSvgLabel(icon, accent, 18, square));
    line->addWidget(square);
    line->addWidget(textLabel(text, 16, true, row), 1);
    return row;
}

// Returned as a plain QWidget although it is an AdsCard. The contact and locations builders cast
// it back with static_cast to reach column(), so the type created here cannot change without
// changing them too.
QWidget *detailCard(QWidget *parent)
{
    auto *card = new AdsCard(parent);
    card->column()->setSpacing(10);
    return card;
}

QWidget *_buildContactCard(const QList<_DoctorContactEntry> &entries, QWidget *parent)
{
    QWidget *card = detailCard(parent);
    card->setObjectName(QStringLiteral("doctor_contact_card"));
    auto *column = static_cast<AdsCard *>(card)->column();
    column->addWidget(cardHeading(QStringLiteral("call"), kBlue, ColorsManager::bluePrimaryDegree100Color(),
                                  tx(u"معلومات الاتصال", u"Contact Info", u"İletişim Bilgileri"), card));
    // With no phone and no email the card keeps its heading and shows a single dash.
    if (entries.isEmpty()) {
        QWidget *none = box(ColorsManager::grayScaleLight100(), card);
        auto *l = new QVBoxLayout(none);
        l->addWidget(textLabel(QStringLiteral("-"), 14, true, none));
        column->addWidget(none);
    }
    for (const _DoctorContactEntry &e : entries) {
        QWidget *row = box(withAlpha(e.tintColor, 0.55), card, QStringLiteral("contact_row"));
        // The border is spliced into the style that box() wrote, by searching for its exact radius
        // text. If that text changes in box(), the replacement finds nothing and the border
        // disappears without an error.
        row->setStyleSheet(row->styleSheet().replace(QStringLiteral("border-radius: 14px;"),
                                                     QStringLiteral("border-radius: 14px; border: 1px solid %1;").arg(withAlpha(e.accentColor, 0.18).name(QColor::HexArgb))));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(10);
        QWidget *badge = box(ColorsManager::white(), row, QStringLiteral("contact_badge"));
        badge->setFixedSize(36, 36);
        // A radius of 18 is half of the 36 pixel side, which turns the rounded square into a
        // circle. It also depends on the 14px written by box().
        badge->setStyleSheet(badge->styleSheet().replace(QStringLiteral("14px"), QStringLiteral("18px")));
        auto *b = new QVBoxLayout(badge);
        b->setContentsMargins(9, 9, 9, 9);
        b->addWidget(ImageHelper::appSvgLabel(e.icon, e.accentColor, 18, badge));
        line->addWidget(badge);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        QLabel *label = textLabel(e.label, 12, false, row, ColorsManager::grayLight500());
        label->setObjectName(QStringLiteral("contact_label"));
        texts->addWidget(label);
        QLabel *value = textLabel(e.value, 14, true, row, e.accentColor);
        value->setObjectName(QStringLiteral("contact_value"));
        texts->addWidget(value);
        line->addLayout(texts, 1);
        for (const _ContactAction &a : e.actions)
            line->addWidget(new _ActionIconButton(a, row));
        column->addWidget(row);
    }
    return card;
}

QWidget *_buildLocationsCard(const AdsDoctorModel &doctor, QWidget *parent)
{
    QWidget *card = detailCard(parent);
    card->setObjectName(QStringLiteral("doctor_locations_card"));
    auto *column = static_cast<AdsCard *>(card)->column();
    column->addWidget(cardHeading(QStringLiteral("global"), kOrange, ColorsManager::orangeTint(),
                                  tx(u"أماكن العمل", u"Work Locations", u"Çalışma Konumları"), card));
    // An empty list becomes one row with a dash, so the loop below needs no separate case; that
    // row gets no icon because the test inside looks at the doctor's own list.
    const QStringList places = doctor.workLocations.isEmpty() ? QStringList{QStringLiteral("-")} : doctor.workLocations;
    for (const QString &place : places) {
        QWidget *row = box(ColorsManager::grayScaleLight100(), card, QStringLiteral("location_row"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        if (!doctor.workLocations.isEmpty())
            line->addWidget(ImageHelper::appSvgLabel(QStringLiteral("global"), kOrange, 16, row));
        QLabel *text = textLabel(place, 14, false, row);
        text->setObjectName(QStringLiteral("location_text"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addWidget(row);
    }
    return card;
}

// The detail's scrolling content.
QWidget *detailContent(const AdsDoctorModel &doctor, QWidget *parent)
{
    auto *surface = new QWidget(parent);
    surface->setObjectName(QStringLiteral("doctor_detail"));
    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(14);
    QWidget *handle = box(ColorsManager::grayLight300(), surface, QStringLiteral("drag_handle"));
    handle->setFixedSize(46, 5);
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *hero = new HeroCard(surface);
    auto *heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(16, 16, 16, 16);
    heroColumn->setSpacing(12);
    auto *top = new QHBoxLayout();
    top->setSpacing(12);
    QWidget *avatar = AdsDoctorSection::_buildDoctorImageContent(doctor.image, hero);
    // The picture fills whatever space it is given, so the header fixes it to a square; on the
    // strip's cards the layout decides instead.
    avatar->setFixedSize(84, 84);
    top->addWidget(avatar, 0, Qt::AlignTop);
    auto *who = new QVBoxLayout();
    QLabel *name = textLabel(dash(doctor.name), 18, true, hero, Qt::white);
    name->setObjectName(QStringLiteral("doctor_detail_name"));
    name->setWordWrap(true);
    who->addWidget(name);
    auto *chips = new QHBoxLayout();
    chips->addWidget(heroChip(QStringLiteral("healthicons_pharmacy"), dash(doctor.specialty), hero));
    chips->addWidget(doctor.status ? heroChip(QStringLiteral("verified"), tx(u"نشط", u"Active", u"Aktif"), hero)
                                   : heroChip(QStringLiteral("close"), tx(u"غير نشط", u"Inactive", u"Aktif Değil"), hero));
    chips->addStretch();
    who->addLayout(chips);
    top->addLayout(who, 1);
    heroColumn->addLayout(top);
    // White at an alpha of 40 out of 255, about 16 %, lets the header's gradient show through
    // behind the biography.
    QWidget *bioBox = box(QColor(255, 255, 255, 40), hero, QStringLiteral("bio_box"));
    auto *bioLine = new QVBoxLayout(bioBox);
    // Without a biography the box still appears, with the word for description followed by a dash.
    QLabel *bio = textLabel(doctor.bio.isEmpty() ? tx(u"الوصف", u"Description", u"Açıklama") + QStringLiteral(": -") : doctor.bio, 14, false,
                            bioBox, Qt::white);
    bio->setObjectName(QStringLiteral("doctor_bio"));
    bio->setWordWrap(true);
    bioLine->addWidget(bio);
    heroColumn->addWidget(bioBox);
    column->addWidget(hero);
    column->addWidget(_buildContactCard(AdsDoctorSection::contactEntries(doctor), surface));
    column->addWidget(_buildLocationsCard(doctor, surface));
    column->addStretch();
    return surface;
}

} // namespace

AdsDoctorSection::AdsDoctorSection(QList<AdsDoctorModel> doctors, QWidget *parent) : QWidget(parent), doctors_(std::move(doctors))
{
    setObjectName(QStringLiteral("AdsDoctorSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Returns before the card and the strip are made. relayout tests frame_ and buildInView tests
    // row_ for this case, so later resize events do nothing here.
    if (doctors_.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    auto *card = new AdsCard(this);
    frame_ = card;
    outer->addWidget(card);
    card->column()->addWidget(adsSectionHeading(tx(u"أبرز الأطباء", u"Top Doctors", u"En İyi Doktorlar"), QString(), {}, card));
    // Must stay the second item of the column: relayout looks for this spacer at index 1 to set
    // the gap under the heading.
    card->column()->addSpacing(12);
    strip_ = new QScrollArea(card);
    strip_->setObjectName(QStringLiteral("doctor_strip"));
    strip_->setFrameShape(QFrame::NoFrame);
    // The row keeps the size relayout gives it, as wide as all the cards together. A resizable
    // scroll area would fit the row to the viewport instead.
    strip_->setWidgetResizable(false);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    AppScrollBehavior::apply(strip_);
    row_ = new QWidget();
    strip_->setWidget(row_);
    // A doctor's card is built when it comes near the strip's view: a long strip costs the few cards
    // that can be seen.
    cards_ = QList<QWidget *>(doctors_.size(), nullptr);
    connect(strip_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildInView(); });
    card->column()->addWidget(strip_);
    // Runs after cards_ is filled with null entries, because the row's width is computed from the
    // number of entries and not from the cards built so far.
    relayout();
}

// Makes the card as a child of row_ but neither places nor shows it; buildInView does both. The
// row has no layout, so a card's position comes from cardRect alone.
QWidget *AdsDoctorSection::buildCard(const AdsDoctorModel &d)
{
    auto *tile = new AppTappable(nullptr, {}, {}, row_);
    tile->setObjectName(QStringLiteral("doctor_card"));
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("QWidget#doctor_card { background: %1; border: 1px solid %2; border-radius: 24px; }")
                            .arg(ColorsManager::white().name(), ColorsManager::grayLight200().name()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 12);
    column->setSpacing(8);
    QWidget *photo = _buildDoctorImageContent(d.image, tile, 64);
    photo->setObjectName(QStringLiteral("doctor_photo"));
    // The stretch gives the photo all the height that the name and the specialty pill leave over.
    column->addWidget(photo, 1);
    auto *name = new ElidedLabel(d.name, tile);
    name->setObjectName(QStringLiteral("doctor_name"));
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    column->addWidget(name);
    QWidget *pill = box(ColorsManager::bluePrimaryDegree100Color(), tile, QStringLiteral("specialty_pill"));
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(8, 4, 8, 4);
    pillRow->addWidget(ImageHelper::appSvgLabel(QStringLiteral("healthicons_pharmacy"), kBlue, 14, pill));
    auto *specialty = new ElidedLabel(dash(d.specialty), pill);
    specialty->setObjectName(QStringLiteral("doctor_specialty"));
    specialty->setColor(kBlue);
    specialty->setFont(f);
    pillRow->addWidget(specialty, 1);
    column->addWidget(pill);
    // The tap handler holds a guarded pointer to the section and its own copy of the doctor. The
    // parameter is only a reference, and the handler runs long after this method has returned.
    QPointer<AdsDoctorSection> self(this);
    const AdsDoctorModel doctor = d;
    tile->setOnTap([self, doctor] {
        if (self)
            startDetached(_showDoctorSheet(self, doctor));
    });
    return tile;
}

void AdsDoctorSection::buildInView()
{
    if (!row_)
        return;
    // The scroll area moves the row to a negative x as it scrolls, so the negated x is the left
    // edge of the visible part. The section's own width is the lower bound for the view's width,
    // which covers a viewport that has not been laid out yet.
    const QRect view(-row_->x(), 0, std::max(strip_->viewport()->width(), width()), row_->height());
    // Widens the view by its own width on both sides, so cards are ready before they scroll in. A
    // view 800 wide at offset 1000 covers 1000 to 1800, and cards touching 200 to 2600 are built.
    const QRect near = view.adjusted(-view.width(), 0, view.width(), 0);
    for (int i = 0; i < cards_.size(); ++i) {
        // An entry that is already set is skipped, so each doctor gets one card, and it is kept
        // when it scrolls out of view again.
        if (cards_.at(i) || !cardRect(i).intersects(near))
            continue;
        QWidget *tile = buildCard(doctors_.at(i));
        tile->setGeometry(cardRect(i));
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        tile->show();
        cards_[i] = tile;
    }
}

// Gives the place of card i in the row, mirrored inside the row's rectangle for right-to-left. It
// therefore needs measures_ and the row's size to be current. With cards 200 wide, a gap of 20 and
// three doctors the row is 640 wide: card 0 starts at 0 left-to-right, but at 440 right-to-left.
QRect AdsDoctorSection::cardRect(int i) const
{
    const int w = int(std::round(measures_.cardWidth)), h = int(std::round(measures_.cardHeight));
    const int step = w + int(measures_.gap);
    return QStyle::visualRect(layoutDirection(), row_->rect(), QRect(i * step, 0, w, h));
}

// The bounds belong to the wider class: exactly 1024 is Wide and exactly 600 is Medium.
AdsDoctorSection::WidthClass AdsDoctorSection::widthClassOf(double w)
{
    return w >= 1024 ? WidthClass::Wide : w >= 600 ? WidthClass::Medium : WidthClass::Narrow;
}

// The class follows the section's width, but the scale follows the window. Only the second value,
// 4/3 of the first plus an extra part, is scaled, and only in that extra part. A Medium section in
// a window of 800 × 345 has a scale of 0.5, so it gets 273.3 + 112, about 385.
AdsDoctorSection::Measures AdsDoctorSection::measuresFor(double sectionWidth, double windowWidth, double windowHeight)
{
    // Windows from 1200 wide use the unscaled values. A height of zero or less does too, which
    // keeps the extra part from vanishing or turning negative.
    const double scale = windowWidth >= 1200 || windowHeight <= 0 ? 1 : windowHeight / 690;
    switch (widthClassOf(sectionWidth)) {
    case WidthClass::Wide:
        return {230, 230 * 4.0 / 3 + 240 * scale, 24, 20, 32, 32};
    case WidthClass::Medium:
        return {205, 205 * 4.0 / 3 + 224 * scale, 20, 12, 24, 24};
    case WidthClass::Narrow:
        break;
    }
    return {182, 182 * 4.0 / 3 + 120 * scale, 16, 12, 16, 20};
}

void AdsDoctorSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// The order of the steps matters: the measures first, then the row's size, then the cards, since
// cardRect reads both. Looking for cards to build comes last, once the row has its new size.
void AdsDoctorSection::relayout()
{
    if (!frame_)
        return;
    const QWidget *win = window();
    measures_ = measuresFor(width(), win ? win->width() : 1280, win ? win->height() : 720);
    auto *column = static_cast<AdsCard *>(frame_)->column();
    column->setContentsMargins(int(measures_.sideMargin), int(measures_.verticalMargin), int(measures_.sideMargin), int(measures_.verticalMargin));
    if (QLayoutItem *gap = column->itemAt(1); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(0, int(measures_.headingGap));
    const int w = int(std::round(measures_.cardWidth)), h = int(std::round(measures_.cardHeight));
    strip_->setFixedHeight(h + 12);
    const int step = w + int(measures_.gap);
    // The last card has no gap after it, so one gap is taken off: three cards of 200 with gaps of
    // 20 give 640. The minimum of 1 keeps the row from having no width.
    const int total = std::max(1, int(cards_.size()) * step - int(measures_.gap));
    row_->resize(total, h);
    // Entries still null are passed over; they get their geometry when buildInView creates them.
    for (int i = 0; i < cards_.size(); ++i)
        if (cards_.at(i))
            cards_.at(i)->setGeometry(cardRect(i));
    // A wider section or narrower cards can bring further doctors near the view without any
    // scrolling, so the scroll bar's signal alone would not be enough.
    buildInView();
}

// Keeps the digits 0 to 9 and plus signs, then takes off one leading plus, so "+1 (202) 34-56"
// becomes "12023456". isDigit also accepts the digits of other scripts, which the limit of 128
// excludes. Text without any such character gives an empty string, which whatsAppUrl treats as no
// number.
QString AdsDoctorSection::_normalizePhone(const QString &number)
{
    QString out;
    for (const QChar c : number)
        if (c.isDigit() && c.unicode() < 128)
            out += c;
        else if (c == QLatin1Char('+'))
            out += c;
    if (out.startsWith(QLatin1Char('+')))
        out.remove(0, 1);
    return out;
}

namespace {
// Trims the value and percent-encodes it before it becomes the path, so a blank inside a number
// turns into %20 while signs such as + and @ stay readable. StrictMode takes the text as already
// encoded; the default mode of setPath would encode the percent signs again, giving %2520.
QUrl contactUrl(const char *scheme, const QString &value)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setPath(QString::fromUtf8(QUrl::toPercentEncoding(value.trimmed(), "()[]+-.@")), QUrl::StrictMode);
    return url;
}
} // namespace

QUrl AdsDoctorSection::phoneUrl(const QString &number) { return contactUrl("tel", number); }
QUrl AdsDoctorSection::smsUrl(const QString &number) { return contactUrl("sms", number); }
QUrl AdsDoctorSection::emailUrl(const QString &address) { return contactUrl("mailto", address); }

// Returns no URL when the number has no usable digits or the resulting address is not an https web
// URL. The button's handler then opens nothing.
std::optional<QUrl> AdsDoctorSection::whatsAppUrl(const QString &number)
{
    const QString digits = _normalizePhone(number);
    if (digits.isEmpty())
        return std::nullopt;
    QString base;
    try {
        base = EnvConfig::whatsAppBaseUrl().trimmed();
    } catch (...) {
        // No environment file loaded: the service's own address.
    }
    // Reached with an empty base both when reading the setting threw and when the setting is
    // blank, so one fallback serves both cases.
    if (base.isEmpty())
        base = QStringLiteral("https://wa.me/");
    // Without the slash the digits would run into the host name or the last part of the path.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QUrl url(base + digits, QUrl::StrictMode);
    // The check is on the finished URL because the base can come from the configuration; a base
    // with plain http ends here without a link.
    if (!UrlLauncher::isWebUrl(url) || url.scheme().toLower() != QLatin1String("https"))
        return std::nullopt;
    return url;
}

// Lists the first phone, the second phone and the email in that order and leaves out empty ones.
// The label, value and colours go to the contact card as they are, and an empty result makes that
// card show its dash.
QList<_DoctorContactEntry> AdsDoctorSection::contactEntries(const AdsDoctorModel &doctor)
{
    QList<_DoctorContactEntry> out;
    // Each callback captures its own copy of the number, because the doctor is only a reference
    // here and the taps come later. The URLs are built at the tap too, so the WhatsApp base
    // address is read at that moment.
    auto phoneActions = [](const QString &number) {
        QList<_ContactAction> actions;
        actions << _ContactAction{QStringLiteral("call"), QPixmap(), kGreen, ColorsManager::greenTint(), [number] { open(phoneUrl(number), false); }};
        actions << _ContactAction{QString(), ImageHelper::appSvgImage(QStringLiteral("whatsapp"), kGreen, 16, 16), kGreen,
                                  ColorsManager::successGreenLight30(), [number] {
                                      if (const std::optional<QUrl> url = whatsAppUrl(number))
                                          open(*url, true);
                                  }};
        actions << _ContactAction{QStringLiteral("sms"), QPixmap(), kBlue, ColorsManager::bluePrimaryDegree100Color(),
                                  [number] { open(smsUrl(number), false); }};
        return actions;
    };
    if (!doctor.phone1.isEmpty())
        out << _DoctorContactEntry{tx(u"رقم جوال 1", u"Mobile Number 1", u"Mobil Numara 1"), doctor.phone1, QStringLiteral("call"), kGreen,
                                   ColorsManager::greenTint(), phoneActions(doctor.phone1)};
    if (!doctor.phone2.isEmpty())
        out << _DoctorContactEntry{tx(u"رقم جوال 2", u"Mobile Number 2", u"Mobil Numara 2"), doctor.phone2, QStringLiteral("call"), kGreen,
                                   ColorsManager::greenTint(), phoneActions(doctor.phone2)};
    if (!doctor.email.isEmpty()) {
        const QString email = doctor.email;
        out << _DoctorContactEntry{tx(u"الايميل", u"Email", u"E-posta"), email, QStringLiteral("sms"), kOrange, ColorsManager::orangeTint(),
                                   {_ContactAction{QStringLiteral("export"), QPixmap(), kOrange, ColorsManager::orangeTint(),
                                                   [email] { open(emailUrl(email), false); }}}};
    }
    return out;
}

QWidget *AdsDoctorSection::_buildDoctorImageContent(const QString &reference, QWidget *parent, int placeholderIconSize)
{
    NetworkPicture::Look look;
    look.radius = 18;
    look.spinnerSize = 24;
    look.loadingTint = withAlpha(ColorsManager::bluePrimaryDegree100Color(), 0.55);
    // The callback captures only the icon size. The tint is looked up each time it runs, whereas
    // loadingTint above is fixed when the picture is created.
    look.fallback = [placeholderIconSize](QPainter &p, const QRect &r) {
        p.fillRect(r, withAlpha(ColorsManager::bluePrimaryDegree100Color(), 0.55));
        const QPixmap person = ImageHelper::appSvgImage(QStringLiteral("profile"), withAlpha(kBlue, 0.75), placeholderIconSize, placeholderIconSize);
        p.drawPixmap(r.center() - QPoint(person.width() / 2, person.height() / 2), person);
    };
    auto *picture = new NetworkPicture(reference, look, parent);
    picture->setObjectName(QStringLiteral("doctor_picture"));
    return picture;
}

namespace {
// The detail's panel for the dialog or the sheet (built outside the coroutine that shows it, which
// then copies no record into a closure of its own).
AppSheet::SheetBuilder detailBuilder(const AdsDoctorModel &doctor)
{
    // The builder holds the doctor by value, so it can run after this function has returned, and
    // creates the widgets only when it is called. The flag picks the scroll container:
    // SheetScrollArea when it is false, otherwise a frameless QScrollArea that fits the content to
    // its width and takes ownership of it.
    return [doctor](bool inSheet) -> QWidget * {
        QWidget *content = detailContent(doctor, nullptr);
        if (!inSheet)
            return new SheetScrollArea(content);
        auto *scroll = new QScrollArea();
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        return scroll;
    };
}
} // namespace

// The doctor is taken by value so that it lives in the coroutine's frame: the task runs detached,
// and the card whose tap started it may be gone before the panel closes.
QCoro::Task<void> AdsDoctorSection::_showDoctorSheet(QWidget *context, AdsDoctorModel doctor)
{
    // A dialog of at most 700 × 700 from 1200; below, a sheet that opens at 76 % of the height and is
    // dragged between 55 % and 92 %.
    AppSheet::Options options;
    options.maxWidth = 700;
    options.maxHeight = 700;
    options.cornerRadius = 28;
    options.draggable = DraggableSheetSizes{0.76, 0.55, 0.92};
    co_await AppSheet::show(context, detailBuilder(doctor), options);
}
