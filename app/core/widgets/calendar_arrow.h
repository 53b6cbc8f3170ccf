#pragma once

#include <QString>

// The glyph of a calendar's previous or next month button, pointing away from the month between them
// in either direction. The glyph is chosen here and held left to right, so that no text engine mirrors
// it a second time (mirroring of a lone angle quote differs between platforms and fonts).
inline QString calendarArrow(bool previous, Qt::LayoutDirection direction)
{
    const bool pointsLeft = previous == (direction == Qt::LeftToRight);
    return QChar(0x202D) + QString(pointsLeft ? QChar(0x2039) : QChar(0x203A)) + QChar(0x202C);
}

// The chevron at the end of a row that opens its details: pointing to where the row reads on to (left
// from right to left), held left to right for the same reason.
inline QString forwardChevron(Qt::LayoutDirection direction)
{
    return QChar(0x202D) + QString(direction == Qt::RightToLeft ? QChar(0x2039) : QChar(0x203A)) + QChar(0x202C);
}
