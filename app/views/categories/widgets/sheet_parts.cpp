/*
 * Builds the small widgets the catalogue's sheets are put together from and finds the product
 * service they talk to. Text colour goes through the palette, so colorOf reads back what setColor
 * wrote, while frames take their colours from a style sheet. A notice box is a card with two
 * labels laid side by side in it.
 */
#include "views/categories/widgets/sheet_parts.h"

#include "bindings/registry.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/layout_clear.h"
#include "services/organization_products/organization_products_service.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace SheetParts {

OrganizationProductsService &productsService()
{
    // Asked on each call, so a service registered later takes over from the fallback.
    if (Registry::hasInstance() && Registry::instance().isRegistered<OrganizationProductsService>())
        return Registry::instance().get<OrganizationProductsService>();
    static OrganizationProductsService fallback;
    return fallback;
}


void setColor(QLabel *label, QColor color)
{
    // An invalid colour, the default argument of label(), keeps the inherited text colour.
    if (!color.isValid())
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

QColor colorOf(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

QLabel *label(const QString &text, const QString &objectName, QColor color, int weight, int pixelSize, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    setColor(l, color);
    QFont f = l->font();
    if (weight >= 0)
        f.setWeight(QFont::Weight(weight));
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    l->setFont(f);
    return l;
}

QFrame *card(const QString &objectName, QColor background, QColor border, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // The rule names the frame because QLabel is a QFrame too: a bare QFrame rule would also draw
    // a border around each label inside.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(objectName, background.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(6);
    return frame;
}

QFrame *noticeBox(const QString &objectName, const QString &glyph, const QString &text, QColor color, QWidget *parent)
{
    QColor tint = color;
    // One tenth opacity for ground and border; the glyph and text keep the full colour.
    tint.setAlphaF(0.1);
    QFrame *box = card(objectName, tint, tint, parent);
    auto *row = new QHBoxLayout;
    row->addWidget(label(glyph, objectName + QStringLiteral("_icon"), color), 0, Qt::AlignTop);
    QLabel *body = label(text, objectName + QStringLiteral("_text"), color);
    row->addWidget(body, 1);
    // card() installs a QVBoxLayout, so the cast holds. Adding the row here also makes the box the
    // parent of both labels.
    static_cast<QVBoxLayout *>(box->layout())->addLayout(row);
    return box;
}

QWidget *closeButton(const QString &objectName, std::function<void()> onClose, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("✕"), parent);
    b->setObjectName(objectName);
    b->setFlat(true);
    b->setFixedSize(32, 32);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [onClose = std::move(onClose)] { onClose(); });
    return b;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ColorsManager::grayLight300().name(QColor::HexArgb)));
    return line;
}

} // namespace SheetParts
