#pragma once

#include <QString>

class QWidget;

namespace ui {

// A program's help, opened at its contents, a keyword or a context id, in
// place of the Windows help engine. The help file named by the program
// ("orvane32.hlp") is looked for as an HTML file of the same base name,
// lower-cased, in the help folder ("orvane32.html"); context id n is the
// anchor "ctx<n>" in it. The text is shown in a simple viewer window; when
// there is no such file the user is told so through the message seam.
// GUI thread only.
class Help {
public:
    // Each returns false (after the message) when the help file is missing.
    static bool ShowContents(QWidget* parent, const QString& helpFile);
    static bool ShowKeyword(QWidget* parent, const QString& helpFile, const QString& keyword);
    static bool ShowContext(QWidget* parent, const QString& helpFile, int contextId);
    // Help command numbers as the help callers pass them: 3 contents,
    // 257 keyword search, 1 context.
    static bool ShowCommand(QWidget* parent, const QString& helpFile, int command,
                            int contextId = 0, const QString& keyword = QString());

    // The HTML file for a help file name, whether it exists or not.
    static QString HtmlFile(const QString& helpFile);
    // Default: <program folder>/../share/orvane/help
    static QString Folder();
    static void SetFolder(const QString& folder);

    // The viewer window last opened (nullptr when none is open); for tests.
    static QWidget* Viewer();
};

} // namespace ui
