/*
 * Checks the geometry and the painting of the scan window. scannerFrameRect sets the window from
 * the view size, and the frame painter places its line inside that rectangle, so the pixel test at
 * the end computes its sample points with the same functions that paint.
 */
#include "core/widgets/scanner_overlay.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(ScannerFrameRect, WindowSizesGiveTheScanWindow)
{
    struct Case {
        QSizeF view;
        double w, h;
    };
    const Case cases[] = {
        {{300, 1000}, 192, 168.96}, // 0.64 × 300; 0.88 × 192 below 0.28 × 1000
        {{1000, 500}, 270, 140},    // widest; 0.28 × 500
        {{200, 1000}, 190, 167.2},  // narrowest
        {{250, 1000}, 190, 167.2},
        {{300, 600}, 192, 168},     // 0.28 × 600 below 0.88 × 192
        {{1000, 2000}, 270, 237.6},
    };
    for (const Case &c : cases) {
        const QRectF r = scannerFrameRect(c.view);
        EXPECT_NEAR(r.width(), c.w, 1e-9) << c.view.width() << "x" << c.view.height();
        EXPECT_NEAR(r.height(), c.h, 1e-9) << c.view.width() << "x" << c.view.height();
        // The window is centred in the view whichever limit set its size.
        EXPECT_NEAR(r.center().x(), c.view.width() / 2, 1e-9);
        EXPECT_NEAR(r.center().y(), c.view.height() / 2, 1e-9);
    }
    // The radius is 0.18 of the width, 0.18 × 192 = 34.56. At 270 that would be 48.6, so the cap
    // of 42 applies.
    EXPECT_NEAR(scannerFrameRadius(192), 34.56, 1e-9);
    EXPECT_NEAR(scannerFrameRadius(270), 42, 1e-9);
}

TEST(ScannerFramePainter, ScanLineTravelsBetweenItsInsets)
{
    // The insets are 0.32 and 0.36 of the height. At a height of 300 they would be 96 and 108,
    // hence the caps on the next line.
    const QRectF small(0, 100, 192, 168);   // a = 53.76, b = 60.48
    const QRectF large(0, 0, 270, 300);     // a capped at 76, b at 86
    EXPECT_NEAR(ScannerFramePainter::scanLineCenterY(small, 0), 100 + 53.76, 1e-9);
    EXPECT_NEAR(ScannerFramePainter::scanLineCenterY(small, 1), 100 + 168 - 60.48, 1e-9);
    EXPECT_NEAR(ScannerFramePainter::scanLineCenterY(large, 0), 76, 1e-9);
    EXPECT_NEAR(ScannerFramePainter::scanLineCenterY(large, 1), 300 - 86, 1e-9);
    EXPECT_NEAR(ScannerFramePainter::scanLineCenterY(large, 0.5), 76 + (300 - 76 - 86) * 0.5, 1e-9);

    // A repaint is due when the progress differs; the spotlight has no progress and never asks for
    // one.
    EXPECT_TRUE(ScannerFramePainter(0.5).shouldRepaint(ScannerFramePainter(0.4)));
    EXPECT_FALSE(ScannerFramePainter(0.5).shouldRepaint(ScannerFramePainter(0.5)));
    EXPECT_FALSE(ScannerSpotlightPainter().shouldRepaint(ScannerSpotlightPainter()));
}

TEST(ScannerPainters, SpotlightDimsOutsideTheWindowAndTheLineIsGreen)
{
    const QSize size(400, 800);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. The spotlight is painted
        // first so that it cannot cover the frame.
        QPainter p(&image);
        ScannerSpotlightPainter().paint(p, size);
        ScannerFramePainter(0).paint(p, size);
    }
    const QRectF r = scannerFrameRect(size);
    // Black at 72 % over white outside; the window itself is left clear.
    EXPECT_NEAR(qRed(image.pixel(5, 5)), 255 * 0.28, 2);
    EXPECT_EQ(image.pixel(r.center().toPoint()), QColor(Qt::white).rgb());
    // The sharp scan line at progress 0.
    const int y = int(ScannerFramePainter::scanLineCenterY(r, 0));
    EXPECT_EQ(QColor(image.pixel(int(r.center().x()), y)), QColor::fromRgba(ScannerFramePainter::lineColor));
    // Corner arcs are white on the dimmed surround's edge; the straight edges are not drawn.
    EXPECT_NE(QColor(image.pixel(int(r.center().x()), int(r.top()) - 3)), QColor(Qt::white));
}
