#pragma once

#include <QApplication>

namespace uitest {

// The widgets need one QApplication for the whole test program.
inline void EnsureApp()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

} // namespace uitest
