#pragma once

// Where the characters of a text stand once it is laid out in a right-to-left paragraph, as an
// Arabic screen lays it out.

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

// Whether the character at `first` shows to the left of the character at `second` (in a paragraph of
// the direction given).
inline bool showsLeftOf(const QString &text, qsizetype first, qsizetype second, const QFont &font = QFont(),
                        Qt::LayoutDirection direction = Qt::RightToLeft)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const auto left = [&layout](qsizetype at) {
        qreal x = 1e9;
        for (const QGlyphRun &run : layout.glyphRuns(int(at), 1))
            x = std::min(x, run.boundingRect().left());
        return x;
    };
    return line.isValid() && left(first) < left(second);
}
