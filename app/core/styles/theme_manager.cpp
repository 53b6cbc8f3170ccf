/*
 * Describes both themes as plain data and puts one of them on the running application. build()
 * fills a ThemeData, palette() and styleSheet() translate it, and applyToApplication() installs
 * both on top of a Fusion-based proxy style. That last step does not touch the flag behind
 * isDarkMode(), which currentPrimary() reads, so the two have to be switched together. Fonts are
 * separate: loadFonts() registers the bundled faces and sets the application font. The overlay
 * style is merely remembered as a pointer.
 */
#include "core/styles/theme_manager.h"

#include "core/styles/decoration.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {
// Null until the first applyOverlayStyle().
const SystemOverlayStyle *g_appliedOverlay = nullptr;

// Fusion with one mend: from right to left it sets the text of a push button with an icon against
// the button's far edge, away from the icon, and cuts its first letters there. Such a label is drawn
// as Fusion draws it from left to right, mirrored: the icon and the text beside it, centred together,
// the icon on the right.
class AppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        // Everything but a right-to-left push button label with both icon and text, and without a
        // menu, goes to the base style unchanged.
        if (element != CE_PushButtonLabel || !button || button->direction != Qt::RightToLeft || button->icon.isNull()
            || button->text.isEmpty() || (button->features & QStyleOptionButton::HasMenu)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool enabled = button->state & State_Enabled;
        QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        if (mode == QIcon::Normal && (button->state & State_HasFocus))
            mode = QIcon::Active;
        const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(), mode, state);
        // The pixmap is measured in logical units: 32 device pixels at a ratio of 2 count as 16.
        // The layout below works in those units.
        const QSize icon = pixmap.deviceIndependentSize().toSize();
        constexpr int kSpacing = 4; // what QPushButton::sizeHint counts between the icon and the text
        // Without AlignAbsolute, Qt would swap left for right in a right-to-left layout and push
        // the text away from its place.
        int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute | Qt::TextShowMnemonic;
        if (!proxy()->styleHint(SH_UnderlineShortcut, button, widget))
            flags |= Qt::TextHideMnemonic;
        const QRect r = button->rect;
        const int textWidth = button->fontMetrics.boundingRect(r, flags, button->text).width();
        // Centres text, gap and icon as one group. In a button 120 wide with a 16 wide icon and 60
        // wide text, left is (120 - 16 - 4 - 60) / 2 = 20, the text covers 20 to 79 and the icon
        // 84 to 99, which leaves 20 on both sides. Text that is too long starts at the left edge
        // and is cut to 100, so the icon still fits.
        const int left = r.x() + std::max(0, (r.width() - icon.width() - kSpacing - textWidth) / 2);
        const QRect text(left, r.y(), std::max(0, std::min(textWidth, r.right() + 1 - icon.width() - kSpacing - left)), r.height());
        // QRect::right() is the last column inside the rectangle, hence the + 1 before the gap.
        const QRect iconRect(text.right() + 1 + kSpacing, r.y() + (r.height() - icon.height()) / 2, icon.width(), icon.height());
        painter->drawPixmap(iconRect, pixmap);
        proxy()->drawItemText(painter, text, flags, button->palette, enabled, button->text, QPalette::ButtonText);
    }
};

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Writes alpha as an integer from 0 to 255, unlike cssColor(), which writes a fraction. An alpha
// of 0.24 comes out as 61.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

ThemeData build(bool dark)
{
    ThemeData t;
    t.dark = dark;
    t.primary = argb(0xFF0277BF);
    t.scaffoldBackground = dark ? argb(0xFF0F1217) : argb(0xFFF5F7FA);
    t.surface = dark ? argb(0xFF181D25) : argb(0xFFFFFFFF);
    t.onSurface = dark ? argb(0xFFE6E9EF) : argb(0xFF212121);
    t.secondaryText = dark ? argb(0xFFA2A9B4) : argb(0xFF757575);
    t.divider = dark ? argb(0xFF2E3640) : argb(0xFFE0E0E0);
    t.scrollbarThumb = dark ? withAlpha(Qt::white, 0.24) : withAlpha(Qt::black, 0.26);
    t.hover = dark ? withAlpha(Qt::white, 0.08) : withAlpha(argb(0xFF0277BF), 0.06);
    t.focus = dark ? withAlpha(Qt::white, 0.12) : withAlpha(argb(0xFF0277BF), 0.10);
    return t;
}
} // namespace

ThemeData ThemeManager::getThemeData() { return build(false); }
ThemeData ThemeManager::getDarkThemeData() { return build(true); }

const SystemOverlayStyle &ThemeManager::lightContentOverlayStyle()
{
    // Static, so that the address kept by applyOverlayStyle() stays valid.
    static const SystemOverlayStyle style{Qt::white, Qt::white, Qt::transparent, true, true, true};
    return style;
}

const SystemOverlayStyle &ThemeManager::darkContentOverlayStyle()
{
    static const SystemOverlayStyle style{argb(0xFF0F1217), argb(0xFF0F1217), Qt::transparent, false, false, false};
    return style;
}

const SystemOverlayStyle &ThemeManager::overlayStyleFor(bool isDark)
{
    return isDark ? darkContentOverlayStyle() : lightContentOverlayStyle();
}

// Keeps the address, not a copy: the style passed in must outlive its use through
// appliedOverlayStyle(), so never pass a temporary.
void ThemeManager::applyOverlayStyle(const SystemOverlayStyle &style) { g_appliedOverlay = &style; }

const SystemOverlayStyle *ThemeManager::appliedOverlayStyle() { return g_appliedOverlay; }

QPalette ThemeManager::palette(const ThemeData &t)
{
    QPalette p;
    p.setColor(QPalette::Window, t.scaffoldBackground);
    p.setColor(QPalette::WindowText, t.onSurface);
    p.setColor(QPalette::Base, t.surface);
    p.setColor(QPalette::AlternateBase, t.scaffoldBackground);
    p.setColor(QPalette::Text, t.onSurface);
    p.setColor(QPalette::Button, t.surface);
    p.setColor(QPalette::ButtonText, t.onSurface);
    p.setColor(QPalette::ToolTipBase, t.surface);
    p.setColor(QPalette::ToolTipText, t.onSurface);
    p.setColor(QPalette::PlaceholderText, t.secondaryText);
    p.setColor(QPalette::Highlight, t.primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, t.primary);
    p.setColor(QPalette::Mid, t.divider);
    p.setColor(QPalette::Midlight, t.divider);
    // The calls above set a role for all colour groups, so the disabled colours have to come after
    // them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, t.secondaryText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.secondaryText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.secondaryText);
    return p;
}

QString ThemeManager::styleSheet(const ThemeData &t)
{
    // Scrollbars 8 thick with rounded thumbs in the theme's thumb colour.
    return QStringLiteral(
               "QScrollBar:vertical{width:8px;background:transparent;margin:0;}"
               "QScrollBar:horizontal{height:8px;background:transparent;margin:0;}"
               "QScrollBar::handle{background:%1;border-radius:4px;min-height:24px;min-width:24px;}"
               "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
               "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}"
               "QProgressBar::chunk{background:%2;}")
        .arg(rgba(t.scrollbarThumb), rgba(t.primary));
}

void ThemeManager::applyToApplication(bool dark)
{
    // The cast gives null without an application object and also for one that is not a
    // QApplication; then nothing is applied.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Set once: the style sheet below wraps the application's style in one of its own.
    static QPointer<QStyle> style;
    // QApplication owns the style and deletes it. The QPointer then turns null, so a later
    // application object gets a new style instead of a dangling one.
    if (!style) {
        style = new AppStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setStyle(style);
    }
    const ThemeData theme = dark ? getDarkThemeData() : getThemeData();
    QApplication::setPalette(palette(theme));
    app->setStyleSheet(styleSheet(theme));
}

bool ThemeManager::loadFonts()
{
    bool cairo = false;
    const QDir fonts(QStringLiteral(":/fonts"));
    const QStringList files = fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    // One file that registers is enough for a true result; addApplicationFont() returns -1 for a
    // file it cannot use. A missing folder gives an empty list and false.
    for (const QString &file : files)
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) >= 0)
            cairo = true;
    // Set even when no file was loaded, so that the fallback families still apply.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setFont(font(14));
    return cairo;
}

QFont ThemeManager::scaled(QFont font, double factor)
{
    // Pixel sizes are rounded and kept at 1 or more, since Qt refuses 0: 14 times 1.25 is 17.5 and
    // becomes 18. Point sizes keep their fraction.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

QFont ThemeManager::font(int pixelSize, int weight)
{
    QFont f;
    f.setFamilies(appFontFamilies());
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
