#pragma once

class QWidget;

// The stacking order of the overlays that cover a window's content: children of the root
// widget, raised by layer and, within a layer, in the order they were placed.
namespace OverlayZ {
constexpr int floating = 10;
constexpr int modal = 20;
constexpr int snackBar = 30;
constexpr int terminalLock = 40;
constexpr int maintenance = 50;
}

class OverlayStack {
public:
    OverlayStack() = delete;
    // Makes overlay a child of host at the given layer and re-raises all of host's overlays.
    static void place(QWidget *host, QWidget *overlay, int z);
    // Raises host's overlays again in their order (after a child was raised by other code).
    static void restack(QWidget *host);
    // The widget that overlays of w's window attach to: the window's root widget.
    static QWidget *hostFor(QWidget *w);
    // The layer of an overlay, -1 for an ordinary child.
    static int layerOf(const QWidget *w);
};
