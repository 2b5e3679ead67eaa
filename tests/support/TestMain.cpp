#include <QApplication>
#include <gtest/gtest.h>

// The windows under test need one application object for the program.
// Headless also when CTest lists the tests, which runs without the test's
// environment.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
