#pragma once

#include "HelpBook.h"

#include <QString>

class QWidget;

namespace ui {

// A program's help, opened at its contents, a keyword search or a context
// id, in place of the Windows help engine. The help file named by the
// program ("orvane32.hlp") is the help book of the same base name,
// lower-cased, in the help folder (HelpBook: "orvane32.html" and its pages
// under "orvane32/"). The pages are shown in the program's own viewer, with
// a Contents button and a search over the book's pages; when the book is
// missing the user is told so through the message seam. GUI thread only.
class Help {
public:
    // Each returns false (after the message) when the help book is missing.
    static bool ShowContents(QWidget* parent, const QString& helpFile);
    // Opens the search with keyword in its box (searched when not empty).
    static bool ShowKeyword(QWidget* parent, const QString& helpFile, const QString& keyword);
    // The topic of the context id; the contents when it has none.
    static bool ShowContext(QWidget* parent, const QString& helpFile, int contextId);
    // Help command numbers as the help callers pass them: 3 contents,
    // 257 keyword search, 1 context.
    static bool ShowCommand(QWidget* parent, const QString& helpFile, int command,
                            int contextId = 0, const QString& keyword = QString());

    // The book of a help file name, whether it exists or not.
    static HelpBook Book(const QString& helpFile);
    // Its contents page.
    static QString HtmlFile(const QString& helpFile);
    // The folder of the help books, found from the program's own folder:
    // "help" beside the program (the build tree), else
    // "../share/orvane/help" (the installed layout: programs in bin/). When
    // neither holds a book, the installed one, so a message names it.
    static QString Folder();
    // A fixed folder in place of that search (empty: search again).
    static void SetFolder(const QString& folder);

    // The viewer window last opened (nullptr when none is open); for tests.
    static QWidget* Viewer();
};

} // namespace ui
