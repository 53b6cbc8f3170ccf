/*
 * Two small notes for the stocktaking screens, along with the translated wording for a partial
 * count. Each constructor builds its labels first and then calls its own setter, so first display
 * and later updates share one path. The labels themselves hold the current text, and the getters
 * read it back from them.
 */
#include "views/inventory/widgets/stocktaking_notes.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QString partialScopeTitle() { return tx(u"جرد جزئي", u"Partial stocktaking", u"Kısmi sayım"); }

QString partialScopeBody()
{
    // The wording promises that products not added to the count stay untouched, so it must change
    // if that rule ever does.
    return tx(u"ينطبق على الأصناف التي تضيفها له فقط. باقي الأصناف تبقى بكمياتها وكامل تفاصيلها — ولا يتم تصفير أي صنف.",
              u"Applies to the items you add to it only. Every other product keeps its quantity and details — nothing is zeroed.",
              u"Yalnızca eklediğiniz ürünlere uygulanır. Diğer tüm ürünler miktarını ve bilgilerini korur — hiçbiri sıfırlanmaz.");
}

_PartialScopeNote::_PartialScopeNote(QString title, QString body, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("partial_scope_note"));
    // A QWidget subclass does not paint a stylesheet background on its own; without this attribute
    // the tint and rounded corners may not appear.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the rule to the note itself, so the child labels do not get their own
    // tinted box. It must match the object name set above.
    setStyleSheet(QStringLiteral("#partial_scope_note{background:%1;border-radius:12px;}").arg(ColorsManager::yellowTint().name()));
    auto *row = new QHBoxLayout(this);
    auto *icon = new QLabel(QStringLiteral("☑"), this);
    icon->setStyleSheet(QStringLiteral("font-size:18px;"));
    // Top alignment keeps the icon level with the title when the body wraps over several lines.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("partial_scope_title"));
    title_->setStyleSheet(QStringLiteral("font-weight:bold;"));
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("partial_scope_body"));
    body_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(body_);
    row->addLayout(column, 1);
    // Has to come after both labels are created, because setTexts() uses them without a null
    // check.
    setTexts(title, body);
}

void _PartialScopeNote::setTexts(const QString &title, const QString &body)
{
    title_->setText(title);
    body_->setText(body);
}

QString _PartialScopeNote::title() const { return title_->text(); }
QString _PartialScopeNote::body() const { return body_->text(); }

_JardDestinationNote::_JardDestinationNote(bool isPrimary, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jard_destination_note"));
    auto *row = new QHBoxLayout(this);
    // Drops the layout's default margins so the note lines up with its neighbours.
    row->setContentsMargins(0, 0, 0, 0);
    icon_ = new QLabel(this);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("jard_destination_text"));
    text_->setWordWrap(true);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    setPrimary(isPrimary);
}

// Can be called again whenever the destination changes: icon, colour and text are all replaced
// together, so nothing of the previous state remains.
void _JardDestinationNote::setPrimary(bool isPrimary)
{
    const QColor color = isPrimary ? argb(0xFF0277BF) : argb(0xFFF97316);
    icon_->setText(isPrimary ? QStringLiteral("🏦") : QStringLiteral("⇅"));
    // name() yields the #rrggbb form that stylesheets accept, so 0xFF0277BF becomes color:#0277bf.
    // Only the icon is coloured; the text keeps its inherited colour.
    icon_->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
    text_->setText(isPrimary ? tx(u"يدخل في: رأس المال — بضاعة افتتاحية، لا يؤثّر على الربح",
                                  u"Goes to: capital — opening stock, does not affect profit",
                                  u"Gider: sermaye — açılış stoğu, kârı etkilemez")
                             : tx(u"يدخل في: فائض / عجز الجرد — يؤثّر على الربح", u"Goes to: stocktaking surplus / deficit — affects profit",
                                  u"Gider: sayım fazlası / eksiği — kârı etkiler"));
}

QString _JardDestinationNote::text() const { return text_->text(); }
