/*
 * Converts between twips and whole pixels through one ratio per axis, twips per pixel, worked out
 * afresh at each call from the override or the primary screen. The single-axis functions divide or
 * multiply by it, and the size, point and rectangle forms are built from those.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace ui {

namespace {
double g_override = 0;

double Ratio(bool horizontal)
{
    if (g_override > 0)
        return g_override;
    const QScreen* screen = QGuiApplication::primaryScreen();
    double dpi = 96;
    if (screen)
        dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    // A screen that reports no usable DPI counts as 96, which gives 15.
    if (dpi <= 0)
        dpi = 96;
    return 1440.0 / dpi;
}
} // namespace

double Twips::PerPixelX() { return Ratio(true); }
double Twips::PerPixelY() { return Ratio(false); }

// Halves round away from zero: at 15 twips a pixel, 22.5 twips become 2 pixels.
int Twips::ToPixelsX(double twips) { return static_cast<int>(std::lround(twips / PerPixelX())); }
int Twips::ToPixelsY(double twips) { return static_cast<int>(std::lround(twips / PerPixelY())); }
double Twips::FromPixelsX(int pixels) { return pixels * PerPixelX(); }
double Twips::FromPixelsY(int pixels) { return pixels * PerPixelY(); }

QSize Twips::ToPixels(double width, double height)
{
    return QSize(ToPixelsX(width), ToPixelsY(height));
}

QPoint Twips::ToPixelsPoint(double left, double top)
{
    return QPoint(ToPixelsX(left), ToPixelsY(top));
}

QRect Twips::ToPixelsRect(double left, double top, double width, double height)
{
    // Position and size are rounded apart, so equal widths stay equal wherever they start.
    return QRect(ToPixelsPoint(left, top), ToPixels(width, height));
}

double Twips::ScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? FromPixelsX(screen->availableGeometry().width()) : 0;
}

double Twips::ScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? FromPixelsY(screen->availableGeometry().height()) : 0;
}

void Twips::OverrideTwipsPerPixel(double twipsPerPixel) { g_override = twipsPerPixel; }

} // namespace ui
