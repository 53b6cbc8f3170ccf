/*
 * Prepares mixed Arabic and Latin text for PDF output. bidiSafe expands ligatures and other
 * composed characters, and bidiSafeFor then passes the lines through FriBidi when a left-to-right
 * document holds right-to-left text. The remaining functions report a direction or wrap the text
 * in invisible direction marks, leaving its characters as they are. No state is shared between
 * calls.
 */
#include "core/utils/bidi_safe_text.h"

#include <fribidi.h>

#include <QStringList>

#include <vector>

namespace {

constexpr int kMaxDecompositionDepth = 8;

bool _rtlChar(char32_t cp)
{
    return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

bool latinLetter(char32_t cp)
{
    return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0x00C0 && cp <= 0x024F);
}

void _decompose(char32_t cp, int depth, std::vector<char32_t> &out)
{
    // The depth limit bounds the recursion whatever the mappings hold; a character reached at that
    // depth is kept as it is.
    if (depth >= kMaxDecompositionDepth) {
        out.push_back(cp);
        return;
    }
    const QString mapping = QChar::decomposition(cp);
    if (mapping.isEmpty()) {
        out.push_back(cp);
        return;
    }
    for (char32_t part : mapping.toUcs4())
        _decompose(part, depth + 1, out);
}

QString fromCodePoints(const std::vector<char32_t> &cps)
{
    return QString::fromUcs4(cps.data(), qsizetype(cps.size()));
}

// One line in visual order by the Unicode bidirectional algorithm (paragraph direction from the
// first strong letter), mirrored characters included.
QString reorderLine(const QString &line)
{
    const QList<uint> logical = line.toUcs4();
    const auto n = FriBidiStrIndex(logical.size());
    if (n == 0)
        return line;
    std::vector<FriBidiChar> chars(logical.begin(), logical.end());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    // FriBidi works in stages over parallel arrays: the bracket types need the character types,
    // and the levels need both. The resolved paragraph direction is written back to base for the
    // reordering.
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType base = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0)
        return line;
    // Mirroring has to come before the reordering, while chars[i] and levels[i] still describe the
    // same character.
    fribidi_shape_mirroring(levels.data(), n, chars.data());
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, base, levels.data(), chars.data(),
                             nullptr)
        == 0)
        return line;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.data()), n);
}

} // namespace

QString bidiSafe(const QString &text)
{
    if (text.isEmpty())
        return text;
    std::vector<char32_t> out;
    out.reserve(size_t(text.size()));
    bool changed = false;
    std::vector<char32_t> parts;
    for (char32_t cp : text.toUcs4()) {
        parts.clear();
        _decompose(cp, 0, parts);
        // A one-to-one mapping is ignored and the original character kept; U+FB01 has two parts
        // and becomes f and i.
        if (parts.size() >= 2) {
            out.insert(out.end(), parts.begin(), parts.end());
            changed = true;
        } else {
            out.push_back(cp);
        }
    }
    return changed ? fromCodePoints(out) : text;
}

QString bidiSafeFor(const QString &text, bool rtl)
{
    // Ligatures are expanded before the reordering so that their parts are reversed with the rest
    // of the line.
    const QString safe = bidiSafe(text);
    if (rtl || !hasRtlText(safe))
        return safe;
    // Lines are reordered one by one so that a line break never moves.
    QStringList lines = safe.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = reorderLine(line);
    return lines.join(QLatin1Char('\n'));
}

PdfTextDirection pdfTextDirectionOf(const QString &text)
{
    // Digits, spaces and ASCII punctuation match neither test and are passed over: "12 mg" is
    // decided by the m.
    for (char32_t cp : text.toUcs4()) {
        if (_rtlChar(cp))
            return PdfTextDirection::RightToLeft;
        if (latinLetter(cp))
            return PdfTextDirection::None;
    }
    return PdfTextDirection::None;
}

bool hasRtlText(const QString &text)
{
    for (char32_t cp : text.toUcs4()) {
        if (_rtlChar(cp))
            return true;
    }
    return false;
}

QString isolatedText(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QChar(0x2068) + text + QChar(0x2069);
}

QString textInLayoutDirection(const QString &text, bool rtl)
{
    if (text.isEmpty())
        return text;
    // The mark stands outside the isolate, whose content first-strong detection skips, so the mark
    // sets the paragraph direction.
    return QChar(rtl ? 0x200F : 0x200E) + isolatedText(text);
}
