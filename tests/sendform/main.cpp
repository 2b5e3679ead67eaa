#include <QApplication>
#include <gtest/gtest.h>

// The windows need an application object; the platform is offscreen.
int main(int argc, char** argv)
{
    // Listing the tests runs without the test environment: stay headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
