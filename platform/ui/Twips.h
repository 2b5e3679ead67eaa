#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui {

// The one place where twips (1440 to the inch) meet pixels. Sizes and
// positions written in twips stay twips in the windows' code and are
// converted here at the screen's logical DPI (96 DPI gives 15 twips a pixel).
// Call from the GUI thread only.
class Twips {
public:
    static double PerPixelX();
    static double PerPixelY();

    static int ToPixelsX(double twips);
    static int ToPixelsY(double twips);
    static double FromPixelsX(int pixels);
    static double FromPixelsY(int pixels);

    static QSize ToPixels(double width, double height);
    static QPoint ToPixelsPoint(double left, double top);
    static QRect ToPixelsRect(double left, double top, double width, double height);

    // Screen size in twips (the available geometry of the primary screen).
    static double ScreenWidth();
    static double ScreenHeight();

    // Tests may fix the ratio; 0 goes back to the screen's DPI.
    static void OverrideTwipsPerPixel(double twipsPerPixel);
};

} // namespace ui
