#pragma once

#include "core/localization/app_language.h"
#include "core/utils/bidi_safe_text.h"
#include "services/pdf_page_layout.h"
#include "services/report_pdf_theme.h"

#include <QList>
#include <QPainter>
#include <QString>
#include <QStringView>

// Small pieces shared by the invoice documents (the manual invoice and the printed sale invoice).
namespace PdfDocumentParts {

// The text of the given language: English, Turkish, otherwise Arabic.
inline QString pick(AppLanguage language, QStringView ar, QStringView en, QStringView tr)
{
    switch (language) {
    case AppLanguage::English:
        return en.toString();
    case AppLanguage::Turkish:
        return tr.toString();
    default:
        return ar.toString();
    }
}

// The physical start and end sides of a page of the given direction.
inline Qt::Alignment startSide(bool rtl)
{
    return Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
}

inline Qt::Alignment endSide(bool rtl)
{
    return Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
}

inline Qt::LayoutDirection pageDirection(bool rtl)
{
    return rtl ? Qt::RightToLeft : Qt::LeftToRight;
}

// Labels, cells and amounts: bidiSafeFor for the page, held in visual order on left-to-right pages
// so that Qt does not reorder them again.
inline QString pdfText(const QString &text, bool rtl)
{
    return visualSafe(bidiSafeFor(text, rtl), rtl);
}

// Empty space of a fixed height.
inline PdfBox gap(double height)
{
    return PdfBox{[height](double) { return height; }, [](QPainter &, const QRectF &) {}};
}

// Blocks one under the other, each the full width.
inline PdfBox column(QList<PdfBox> parts)
{
    return PdfBox{[parts](double width) {
                      double h = 0;
                      for (const PdfBox &b : parts)
                          h += b.height(width);
                      return h;
                  },
                  [parts](QPainter &p, const QRectF &rect) {
                      double y = rect.top();
                      for (const PdfBox &b : parts) {
                          const double h = b.height(rect.width());
                          if (b.paint)
                              b.paint(p, QRectF(rect.left(), y, rect.width(), h));
                          y += h;
                      }
                  }};
}

} // namespace PdfDocumentParts
