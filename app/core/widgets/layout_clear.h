#pragma once

class QLayout;

// Empties a layout: each widget in it (and in the layouts nested in it) is hidden, taken out of the
// widget tree at once, so that nothing finds the old parts before they go, and deleted on a later turn
// of the event loop, since one of them may be the sender of the signal being handled; each nested
// layout is emptied the same way and deleted with its item.
void clearLayout(QLayout *layout);
