// Asks the help layer, as a program sees it from its own folder, where the
// desk program's help book is: the folder, the contents page's title and
// the title of one topic, one "key=value" line each.
#include "ui/Help.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ui::HelpBook book = ui::Help::Book(QStringLiteral("orvane32.hlp"));
    QTextStream out(stdout);
    out << "folder=" << ui::Help::Folder() << '\n';
    if (!book.Exists()) {
        out << "contents=missing\n";
        return 0;
    }
    out << "contents=" << ui::HelpBook::PageTitle(book.ContentsFile()) << '\n';
    out << "topic=" << ui::HelpBook::PageTitle(book.TopicFile(24016)) << '\n';
    return 0;
}
