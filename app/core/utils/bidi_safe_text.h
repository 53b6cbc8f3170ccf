#pragma once

#include <QString>

// Text preparation for PDF documents, which mix Arabic and Latin text.

// Replaces every character that decomposes into several code points (canonically or by compatibility)
// by its full decomposition. Returns the given text itself when nothing changes.
QString bidiSafe(const QString &text);

// bidiSafe, and for a left-to-right document also the visual order of text holding right-to-left letters.
QString bidiSafeFor(const QString &text, bool rtl);

enum class PdfTextDirection { None, RightToLeft };

// Right-to-left when the first strong letter is right-to-left; None for a Latin first letter or none at all.
PdfTextDirection pdfTextDirectionOf(const QString &text);

// Whether any character is a right-to-left letter.
bool hasRtlText(const QString &text);

// The text between a first-strong isolate and its closing mark: shown in a paragraph of the other
// direction it keeps its own, so an English sentence in a right-to-left layout ends with its full stop.
QString isolatedText(const QString &text);

// The text as a line of a layout of the given direction: it stands at the layout's start edge whatever
// script it begins with, and keeps its own order inside (a direction mark, then the isolated text).
QString textInLayoutDirection(const QString &text, bool rtl);
