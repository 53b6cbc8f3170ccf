#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Window sizes as the host computes them, in physical pixels: logical values times the scale
// (dots per inch / 96), truncated toward zero.
namespace WindowMetrics {

inline constexpr int kOriginX = 10;
inline constexpr int kOriginY = 10;
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;
inline constexpr int kMinWidth = 1200;
inline constexpr int kMinHeight = 720;

QRect initialGeometry(double scale);
// The minimum tracking size: 1200 x 720 scaled, each cut to the work area when it is known.
QSize minimumTrackingSize(double scale, std::optional<QSize> workArea);

} // namespace WindowMetrics
