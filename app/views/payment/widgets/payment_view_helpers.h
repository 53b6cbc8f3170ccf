#pragma once

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/decoration.h"
#include "core/utils/display_number.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QToolButton>

// Small pieces the payment views share.

// A colour with an opacity, for style sheets.
inline QString paymentRgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// A payment's receipt number: it has none of its own, so its id in the short form the reports show
// ids in; "unavailable" for a payment without an id.
inline QString paymentReceiptNumber(const QString &id)
{
    return id.isEmpty() ? tx(u"غير متوفر", u"unavailable", u"müsait değil") : DisplayNumber::of(id);
}

inline QLabel *paymentStyledLabel(const QString &text, const TextStyle &style, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    style.applyTo(l);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// The back arrow of a page frame: it closes the page.
inline QToolButton *paymentBackButton(QWidget *parent)
{
    auto *back = new QToolButton(parent);
    back->setObjectName(QStringLiteral("backButton"));
    back->setArrowType(isArabic() ? Qt::RightArrow : Qt::LeftArrow);
    QObject::connect(back, &QToolButton::clicked, parent, [] { AppNavigator::pop(); });
    return back;
}
