#pragma once

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "views/categories/widgets/sheet_parts.h"

#include <QFont>
#include <QLabel>

// Small look helpers of the catalogue screen, its panels and the ingredient monograph.

// A colour at an opacity (0..1) as a style-sheet token.
inline QString catalogTint(QColor color, double opacity = 1) { return cssColor(withOpacity(color, opacity)); }

// A text whose Turkish interface shows the Arabic text.
inline QString catalogArEn(QStringView ar, QStringView en) { return tx(ar, en, ar); }

// A one-line label in a pixel size, weight and colour.
inline QLabel *catalogLabel(const QString &text, int pixelSize, int weight, QColor color, QWidget *parent)
{
    QLabel *label = SheetParts::label(text, QString(), color, weight, pixelSize, parent);
    label->setWordWrap(false);
    return label;
}
