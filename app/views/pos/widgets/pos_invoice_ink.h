#pragma once

#include <QColor>

// The colours the invoice panel and its line cards share: a gain, a loss, and a figure not known yet.
namespace PosInvoiceInk {
inline const QColor kGreen = QColor::fromRgba(0xFF07BD74);
inline const QColor kRed = QColor::fromRgba(0xFFF75555);
inline const QColor kAmber = QColor::fromRgba(0xFFD97706);
} // namespace PosInvoiceInk
