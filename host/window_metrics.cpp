#include "window_metrics.h"

#include <algorithm>

namespace WindowMetrics {

QRect initialGeometry(double scale)
{
    return QRect(int(kOriginX * scale), int(kOriginY * scale), int(kWidth * scale), int(kHeight * scale));
}

QSize minimumTrackingSize(double scale, std::optional<QSize> workArea)
{
    int w = int(kMinWidth * scale);
    int h = int(kMinHeight * scale);
    if (workArea) {
        w = std::min(w, workArea->width());
        h = std::min(h, workArea->height());
    }
    return QSize(w, h);
}

} // namespace WindowMetrics
