/*
 * Checks that the pages print::SpooledPages hands out one at a time equal those of a Document
 * built directly by the same builder. Lines supplies that builder, and the tests read pages out of
 * order, past both ends and after a change of orientation, counting the builds as they go.
 */
#include "print/Document.h"
#include "print/SpooledPages.h"

#include <gtest/gtest.h>

namespace {

// A report of n numbered lines, enough for several pages.
print::SpooledPages::Builder Lines(int n, int* built = nullptr)
{
    // Both captures are by value, so the counter that built points to has to outlive the
    // SpooledPages object holding this builder.
    return [n, built](print::Document& d) {
        if (built)
            ++*built;
        d.setFooter("Made at the bottom||%d");
        d.startDoc();
        for (int i = 1; i <= n; ++i)
            d.addTable(QStringLiteral("3000|>1500;Line %1|a \\| b;").arg(i));
        d.endDoc();
    };
}

TEST(SpooledPages, GivesBackEveryPageAsLaidOutAndBuildsOnce)
{
    print::Document whole;
    Lines(300)(whole);
    print::SpooledPages spooled(Lines(300));
    ASSERT_EQ(spooled.pageCount(), whole.pages().size());
    ASSERT_GT(spooled.pageCount(), 3);
    // The page count was asserted to be above 3, so last, first and third are three different
    // pages.
    for (int i : {spooled.pageCount() - 1, 0, 2}) {   // back and forth
        const print::Page got = spooled.page(i);
        const print::Page& want = whole.pages()[i];
        EXPECT_EQ(got.number, want.number);
        EXPECT_EQ(got.bodyTexts(), want.bodyTexts());
        EXPECT_EQ(got.footer, want.footer);
        ASSERT_EQ(got.boxes.size(), want.boxes.size());
        EXPECT_EQ(got.boxes[3].rect, want.boxes[3].rect);
        EXPECT_EQ(got.boxes[3].font, want.boxes[3].font);
        EXPECT_TRUE(got.paper.isEquivalentTo(want.paper));
        EXPECT_EQ(got.lines, want.lines);
    }
    EXPECT_EQ(spooled.builds(), 1);
    EXPECT_EQ(spooled.page(-1).boxes.size(), 0);
    EXPECT_EQ(spooled.page(spooled.pageCount()).boxes.size(), 0);
}

TEST(SpooledPages, ANewOrientationLaysTheReportOutAgain)
{
    int built = 0;
    print::SpooledPages spooled(Lines(200, &built), print::Orientation::Landscape);
    const int landscape = spooled.pageCount();
    EXPECT_EQ(spooled.page(0).orientation, print::Orientation::Landscape);
    spooled.setOrientation(print::Orientation::Portrait);
    EXPECT_LT(spooled.pageCount(), landscape);
    EXPECT_EQ(spooled.page(0).orientation, print::Orientation::Portrait);
    // One build for landscape and one for portrait; the page reads in between add none.
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(spooled.canReorient());
}

} // namespace
