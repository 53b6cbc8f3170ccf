#pragma once

class QLabel;

// Keeps a label's text on the leading side of the label's layout direction, whatever the direction
// of the text itself, and keeps it there when the direction changes: an e-mail or a number beside
// its icon in a right-to-left row stands beside the icon, not at the far end of the row.
void keepOnLeadingSide(QLabel *label);

// The same on the trailing side: a value at the end of its row, a figure as much as a word.
void keepOnTrailingSide(QLabel *label);
