/*
 * Builds the small widgets that record cards are put together from, and turns raw record texts
 * into dates and links. The builders return a child of the given parent without placing it, so the
 * caller adds it to a layout. Both chips come from pill(), both tinted blocks from tintedBox().
 * The file and link buttons share one path: openUrl() filters the text through safeUrl(), then
 * launchOrSay() opens it and reports a failure. AdsRecordCard paints the ground and offers a
 * column to fill.
 */
#include "views/ads/widgets/ads_list_parts.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/platform/url_launcher.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/wrapped_label.h"
#include "views/ads/widgets/ads_card.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeZone>
#include <QVBoxLayout>

namespace AdsListParts {

namespace {
const QColor kBlue = QColor::fromRgba(0xFF0277BF);
const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kPurple = QColor::fromRgba(0xFF8979FF);

// A box on its tint at an opacity, with a faint border of the accent.
QWidget *tintedBox(const QString &name, QColor ground, double groundOpacity, QColor border, double borderOpacity, int radius,
                   QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // Both colours are passed by value, so changing their alpha leaves the caller's colours alone.
    // The opacity travels in the style sheet as the leading alpha byte: 0.38 gives #61 before the
    // colour.
    ground.setAlphaF(groundOpacity);
    border.setAlphaF(borderOpacity);
    // The #name selector keeps the border and ground off the child labels. The three-text arg()
    // fills %1 to %3 in one pass, and the radius then takes the %4 that is left.
    box->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                           .arg(name, ground.name(QColor::HexArgb), border.name(QColor::HexArgb))
                           .arg(radius));
    return box;
}

QWidget *pill(const QColor &ground, const QColor &foreground, const QString &icon, const QString &text, QWidget *parent, int maxWidth)
{
    auto *chip = new QWidget(parent);
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setObjectName(QStringLiteral("chip"));
    chip->setStyleSheet(QStringLiteral("QWidget#chip { background: %1; border-radius: 12px; }").arg(ground.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    if (!icon.isEmpty())
        row->addWidget(ImageHelper::appSvgLabel(icon, foreground, 15, chip));
    auto *label = new ElidedLabel(text, chip);
    label->setObjectName(QStringLiteral("chip_text"));
    label->setColor(foreground);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(12);
    label->setFont(f);
    // The limit holds for the text alone. Margins of 10 on both sides, a 15 icon and the 6 spacing
    // come on top, so a limit of 220 allows a chip of about 261.
    label->setMaximumWidth(maxWidth);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(label);
    // Keeps the chip at its content's width when a layout has room to spare.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}
} // namespace

QString formatDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("-");
    // Compiled once and kept. Groups 1 to 3 are the date, 4 to 6 the time, 7 the zone; a fraction
    // of a second is matched but not captured. Separators are optional, so "20240305" also splits
    // into 2024, 03 and 05. A zone counts only after a time.
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d{2})-?(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,]\d+)?)?)?\s*(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(t);
    if (!m.hasMatch())
        return t;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups that did not take part are empty and convert to 0, so a date alone becomes midnight
    // and still passes the check below. "2024-02-30" fits the pattern but is no real day, and is
    // returned as text.
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    const QTime time(hour, minute, second);
    if (!day.isValid() || !time.isValid())
        return t;
    QDate shown = day;
    const QString zone = m.captured(7);
    // Without a zone, or with Z, the written day is already the one to show; only a numeric offset
    // can move it.
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        // Dropping the colon gives "+05:30" and "+0530" the same positions: 5 * 3600 + 30 * 60 =
        // 19800 seconds. For "+05" the minutes part is empty and counts as 0.
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int offset = sign * (digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60);
        // The day can change here: 2024-03-05T01:30+03:00 is 22:30 UTC on the day before, shown as
        // "04 Mar 2024".
        shown = QDateTime(day, time, QTimeZone(offset)).toUTC().date();
    }
    // A fixed table keeps the months English in each app language. month() counts from 1, hence
    // the - 1 below.
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1 %2 %3")
        .arg(shown.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[shown.month() - 1]))
        .arg(shown.year(), 4, 10, QLatin1Char('0'));
}

std::optional<QUrl> safeUrl(const QString &text)
{
    // An address written without its scheme parses as a path with no host, so the check below
    // refuses it instead of guessing a scheme.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A server-given address never opens a local file or program: only web addresses with a host.
    if (text.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle once it is suspended.
QCoro::Task<void> launchOrSay(QPointer<QWidget> context, QUrl url)
{
    const bool opened = co_await UrlLauncher::launch(url);
    // The widget may be destroyed while the launch is awaited. The QPointer is then null, and the
    // message is skipped.
    if (!opened && context)
        co_await AppSnackBar::danger(tx(u"تعذر فتح الرابط", u"Could not open the link", u"Bağlantı açılamadı"),
                                     tx(u"لا يوجد متصفح ويب على هذا الجهاز لفتحه.", u"No web browser on this computer opened it.",
                                        u"Bu bilgisayarda onu açacak bir web tarayıcısı yok."),
                                     context);
}

QCoro::Task<void> openUrl(QPointer<QWidget> context, QString text)
{
    const std::optional<QUrl> url = safeUrl(text);
    // A refused address ends here silently; the message in launchOrSay() is only for an address
    // that passed and did not open.
    if (!url)
        co_return;
    co_await launchOrSay(context, *url);
}

QWidget *statusChip(bool active, QWidget *parent)
{
    QWidget *chip = active ? pill(ColorsManager::greenTint(), kGreen, QStringLiteral("verified"), tx(u"نشط", u"Active", u"Aktif"), parent, 220)
                           : pill(ColorsManager::redTint(), kRed, QStringLiteral("close"), tx(u"غير نشط", u"Inactive", u"Aktif Değil"), parent, 220);
    // A status is one short word: it is read whole, never cut.
    chip->findChild<ElidedLabel *>(QStringLiteral("chip_text"))->keepWhole();
    chip->setObjectName(QStringLiteral("status_chip"));
    // The style rule selects by object name, so it must be renamed together with the chip;
    // otherwise the pill would lose its ground and rounded corners.
    chip->setStyleSheet(chip->styleSheet().replace(QStringLiteral("#chip"), QStringLiteral("#status_chip")));
    return chip;
}

QWidget *infoChip(const QColor &ground, const QColor &foreground, const QString &icon, const QString &text, QWidget *parent, int maxWidth)
{
    return pill(ground, foreground, icon, text, parent, maxWidth);
}

QWidget *metaBlock(const QColor &tint, const QColor &accent, const QString &icon, const QString &label, const QString &value,
                   bool oneLine, QWidget *parent)
{
    QWidget *block = tintedBox(QStringLiteral("meta_block"), tint, 0.38, accent, 0.18, 14, parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);
    auto *head = new QHBoxLayout();
    head->setSpacing(6);
    head->addWidget(ImageHelper::appSvgLabel(icon, accent, 14, block));
    auto *name = new QLabel(label, block);
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 12px;").arg(accent.name()));
    head->addWidget(name, 1);
    column->addLayout(head);
    QWidget *shown;
    // Only the test trims: a blank value becomes "-", any other is shown with its own spaces.
    const QString text = value.trimmed().isEmpty() ? QStringLiteral("-") : value;
    if (oneLine) {
        auto *line = new ElidedLabel(text, block);
        QFont f = line->font();
        f.setBold(true);
        line->setFont(f);
        shown = line;
    } else {
        auto *line = new WrappedLabel(text, block);
        line->setStyleSheet(QStringLiteral("font-weight: 700;"));
        shown = line;
    }
    // Both kinds of label get the same name, so the value can be found whichever way it is laid
    // out.
    shown->setObjectName(QStringLiteral("meta_value"));
    column->addWidget(shown);
    return block;
}

QWidget *fileBlock(const QString &file, QWidget *parent)
{
    QWidget *block = tintedBox(QStringLiteral("file_block"), ColorsManager::blueTintSoft(), 0.5, kPurple, 0.2, 18, parent);
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(12, 10, 12, 10);
    auto *badge = ImageHelper::appSvgLabel(QStringLiteral("note"), kPurple, 20, block);
    row->addWidget(badge);
    auto *texts = new QVBoxLayout();
    auto *label = new QLabel(tx(u"ملف", u"File", u"Dosya"), block);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 12px;").arg(kPurple.name()));
    texts->addWidget(label);
    auto *what = new QLabel(tx(u"تنزيل الملف", u"Download file", u"Dosyayı indir"), block);
    what->setStyleSheet(QStringLiteral("font-weight: 700;"));
    texts->addWidget(what);
    row->addLayout(texts, 1);
    auto *download = new QPushButton(QIcon(ImageHelper::appSvgImage(QStringLiteral("download"), kPurple, 16, 16)),
                                     tx(u"تنزيل", u"Download", u"İndir"), block);
    download->setObjectName(QStringLiteral("file_download"));
    download->setFlat(true);
    download->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700; border: none; }").arg(kPurple.name()));
    // The lambda keeps its own copy of file, as the reference ends with this call. The button is
    // the connection's context, so the connection ends with it, and it is also the widget a
    // failure message is tied to.
    QObject::connect(download, &QPushButton::clicked, download, [download, file] { startDetached(openUrl(download, file)); });
    row->addWidget(download);
    return block;
}

QWidget *linkButton(const QString &label, const QString &address, QWidget *parent)
{
    auto *button = new QPushButton(QIcon(ImageHelper::appSvgImage(QStringLiteral("export"), Qt::white, 16, 16)), label, parent);
    button->setObjectName(QStringLiteral("link_button"));
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 12px; font-weight: 700; }")
                              .arg(kBlue.name()));
    QObject::connect(button, &QPushButton::clicked, button, [button, address] { startDetached(openUrl(button, address)); });
    return button;
}

QWidget *cardPicture(const QString &reference, QWidget *parent)
{
    NetworkPicture::Look look;
    look.loadingTint = ColorsManager::bluePrimaryDegree100Color();
    look.radius = 20;
    auto *picture = new NetworkPicture(reference, look, parent);
    // Only the height is fixed; the width is left to the layout.
    picture->setFixedHeight(210);
    return picture;
}

} // namespace AdsListParts

AdsRecordCard::AdsRecordCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("record_card"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(12, 12, 12, 16);
    // No automatic spacing: whoever fills column() adds the gaps between parts.
    column_->setSpacing(0);
}

void AdsRecordCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A pen of width 1 is centred on the path, so the half-pixel inset keeps the whole stroke
    // inside the widget: at a width of 100 the path runs from 0.5 to 99.5. The fill comes first so
    // that it does not cover the inner half of the border.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    QColor border = ColorsManager::bluePrimaryDegree100Color();
    p.fillPath(path, ColorsManager::white());
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}
