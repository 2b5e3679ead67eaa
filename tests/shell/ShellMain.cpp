#include <QApplication>
#include <gtest/gtest.h>

// The windows under test need one application object for the program.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
