#pragma once

#include <Qt>

class QLabel;

// Aligns a label by the sides of its own layout direction. A QLabel reads leading, trailing and a plain
// left from the script of its text, so in a right-to-left sheet a Latin name or a number stood on the
// other side from an Arabic word in the same column. Here leading and trailing are the label's
// direction's, kept so when that direction changes; centred and absolute alignments stay as given.
void alignBySides(QLabel *label, Qt::Alignment alignment);
