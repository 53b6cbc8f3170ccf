#pragma once

#include <QFont>
#include <QHash>
#include <QMargins>
#include <QSize>
#include <QString>

#include <functional>

// The size of a text that repeats across cards, rows or tabs, measured once a process: each measure
// shapes the text again, and a glyph the font lacks is looked up through every fallback font each
// time. Keyed by what is measured (`kind`: a size hint, a minimum, a height for a width, ...), the
// width asked, the font, the margins, the wrapping and the text. Past 8,192 sizes the store starts
// over. UI thread only.
inline QSize measuredOnce(char kind, int width, const QString &text, const QFont &font, const QMargins &margins, bool wrapped,
                          const std::function<QSize()> &measure)
{
    static QHash<QString, QSize> sizes;
    const QString key = QLatin1Char(kind) + QString::number(width) + QLatin1Char(wrapped ? 'w' : 'l') +
                        QString::number(margins.left()) + QLatin1Char(',') + QString::number(margins.top()) + QLatin1Char(',') +
                        QString::number(margins.right()) + QLatin1Char(',') + QString::number(margins.bottom()) +
                        font.key() + QLatin1Char('\x1f') + text;
    if (const auto it = sizes.constFind(key); it != sizes.constEnd())
        return *it;
    constexpr qsizetype kKept = 8192;
    if (sizes.size() >= kKept)
        sizes.clear();
    const QSize size = measure();
    sizes.insert(key, size);
    return size;
}
