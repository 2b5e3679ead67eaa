// The standard pictures are read once per style and picture, and a style
// that is gone never hands its pictures to the one that follows it.
#include "ui/StandardIcon.h"

#include <QApplication>
#include <QProxyStyle>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A style whose pictures are one colour and which counts its reads.
class CountingStyle : public QProxyStyle {
public:
    explicit CountingStyle(QColor colour) : QProxyStyle(QStringLiteral("Fusion")), m_colour(colour) {}
    QIcon standardIcon(StandardPixmap, const QStyleOption*, const QWidget*) const override
    {
        ++reads;
        QPixmap picture(8, 8);
        picture.fill(m_colour);
        return QIcon(picture);
    }
    mutable int reads = 0;

private:
    QColor m_colour;
};

QColor Colour(const QIcon& icon)
{
    return icon.pixmap(8, 8).toImage().pixelColor(4, 4);
}

TEST(StandardIconTest, EachStyleReadsAPictureOnceAndAGoneStyleIsNotServedAgain)
{
    QWidget red;
    QWidget blue;
    auto redStyle = std::make_unique<CountingStyle>(Qt::red);
    auto blueStyle = std::make_unique<CountingStyle>(Qt::blue);
    red.setStyle(redStyle.get());
    blue.setStyle(blueStyle.get());

    EXPECT_EQ(Colour(ui::StandardIcon(QStyle::SP_TrashIcon, &red)), QColor(Qt::red));
    EXPECT_EQ(Colour(ui::StandardIcon(QStyle::SP_TrashIcon, &red)), QColor(Qt::red));
    EXPECT_EQ(redStyle->reads, 1);
    EXPECT_EQ(Colour(ui::StandardIcon(QStyle::SP_TrashIcon, &blue)), QColor(Qt::blue));
    EXPECT_EQ(Colour(ui::StandardIcon(QStyle::SP_FileIcon, &red)), QColor(Qt::red));
    EXPECT_EQ(redStyle->reads, 2);
    EXPECT_EQ(blueStyle->reads, 1);

    // The widget's style goes and a new one takes its place (perhaps at the
    // same address): its own picture is read.
    red.setStyle(nullptr);
    redStyle.reset();
    auto greenStyle = std::make_unique<CountingStyle>(Qt::green);
    red.setStyle(greenStyle.get());
    EXPECT_EQ(Colour(ui::StandardIcon(QStyle::SP_TrashIcon, &red)), QColor(Qt::green));
    EXPECT_EQ(greenStyle->reads, 1);
    red.setStyle(nullptr);
    blue.setStyle(nullptr);
}

} // namespace
