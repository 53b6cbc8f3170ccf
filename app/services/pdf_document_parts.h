#pragma once

#include "core/localization/app_language.h"
#include "core/utils/bidi_safe_text.h"
#include "services/pdf_page_layout.h"
#include "services/report_pdf_theme.h"

#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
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

// The line table of an invoice: columns in the proportions given (reversed with the columns on
// right-to-left pages), a 20-point grey header row repeated on every page, 16-point body rows,
// every cell centred, padded 3 points and bordered dark grey.
inline PdfTable invoiceItemsTable(const QStringList &titles, const QList<QStringList> &rows, QVector<double> widths,
                                  bool rtl, double bodyFontSize)
{
    PdfTable table;
    table.widths = std::move(widths);
    if (rtl)
        std::reverse(table.widths.begin(), table.widths.end());
    table.grid = QColor(0x61, 0x61, 0x61);
    table.paddingH = 3;
    table.paddingV = 3;
    table.repeatHeader = true;
    PdfTableRow header;
    header.fill = QColor(0xE0, 0xE0, 0xE0);
    header.minHeight = 20;
    for (const QString &title : titles)
        header.cells << PdfTableCell{pdfText(title, rtl), std::nullopt, true, 8.5, Qt::black, std::nullopt};
    table.headerRows << header;
    for (const QStringList &cells : rows) {
        PdfTableRow row;
        row.minHeight = 16;
        for (const QString &cell : cells)
            row.cells << PdfTableCell{pdfText(cell, rtl), std::nullopt, false, bodyFontSize, Qt::black, std::nullopt};
        table.rows << row;
    }
    return table;
}

} // namespace PdfDocumentParts
