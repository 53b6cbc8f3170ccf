/*
 * Lays out a price label that takes the spare width and a flat button beside it, both in one
 * green. The price is formatted once for display and once more as plain text in a property. A
 * click reaches the owner only through the onUse callback.
 */
#include "views/organization_products/widgets/price_suggestion_row.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PriceSuggestionRow::PriceSuggestionRow(SellPriceSuggestion suggestion, std::function<void()> onUse, QWidget *parent)
    : QWidget(parent), suggestion_(suggestion)
{
    setObjectName(QStringLiteral("price_suggestion_row"));
    const QColor color = ColorsManager::successGreenLight800();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("price_suggestion_text"));
    text->setTextFormat(Qt::RichText);
    // The label reads its text as rich text for the bold price, so both variable parts are escaped
    // and no character of theirs can act as markup.
    text->setText(tx(u"سعر مقترح", u"Suggested price", u"Önerilen fiyat").toHtmlEscaped() + QStringLiteral(": <b>") +
                  CurrencyHelper::formatAmount(suggestion.suggestedSellPrice).toHtmlEscaped() + QStringLiteral("</b>"));
    // The same wording without tags, for readers of the property; text() would return the markup
    // too.
    text->setProperty("plainText", tx(u"سعر مقترح", u"Suggested price", u"Önerilen fiyat") + QStringLiteral(": ") +
                                       CurrencyHelper::formatAmount(suggestion.suggestedSellPrice));
    TextStyle{color, 12}.applyTo(text);
    row->addWidget(text, 1);
    auto *use = new QPushButton(tx(u"استخدم", u"Use", u"Kullan"), this);
    use->setObjectName(QStringLiteral("price_suggestion_use"));
    use->setFlat(true);
    use->setCursor(Qt::PointingHandCursor);
    TextStyle{color, 12, 600}.applyTo(use);
    use->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 8px; color: %1; }").arg(color.name(QColor::HexArgb)));
    // The callback moves into the lambda and lives as long as the connection; an empty one makes
    // the click do nothing, where calling it would throw.
    connect(use, &QPushButton::clicked, this, [onUse = std::move(onUse)] {
        if (onUse)
            onUse();
    });
    row->addWidget(use);
}
