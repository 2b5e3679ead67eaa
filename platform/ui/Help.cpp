#include "Help.h"

#include "Msg.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {
QString& FolderOverride()
{
    static QString folder;
    return folder;
}

QPointer<QDialog>& ViewerWindow()
{
    static QPointer<QDialog> viewer;
    return viewer;
}

// One viewer for the program, reused by every help call.
QDialog* OpenViewer(QWidget* parent, const QString& htmlFile)
{
    QDialog* viewer = ViewerWindow();
    if (!viewer) {
        viewer = new QDialog(parent ? parent->window() : nullptr);
        viewer->setObjectName(QStringLiteral("HelpViewer"));
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(viewer);
        auto* search = new QLineEdit(viewer);
        search->setObjectName(QStringLiteral("HelpSearch"));
        search->setPlaceholderText(QCoreApplication::translate("Help", "Search"));
        auto* browser = new QTextBrowser(viewer);
        browser->setObjectName(QStringLiteral("HelpText"));
        layout->addWidget(search);
        layout->addWidget(browser);
        QObject::connect(search, &QLineEdit::returnPressed, browser, [search, browser] {
            if (!browser->find(search->text()))
                browser->moveCursor(QTextCursor::Start), browser->find(search->text());
        });
        viewer->resize(640, 480);
        ViewerWindow() = viewer;
    }
    auto* browser = viewer->findChild<QTextBrowser*>(QStringLiteral("HelpText"));
    if (browser->source() != QUrl::fromLocalFile(htmlFile))
        browser->setSource(QUrl::fromLocalFile(htmlFile));
    viewer->setWindowTitle(QFileInfo(htmlFile).completeBaseName());
    viewer->show();
    viewer->raise();
    return viewer;
}

bool Missing(QWidget* parent, const QString& helpFile, const QString& htmlFile)
{
    if (QFileInfo::exists(htmlFile))
        return false;
    Msg::Show(parent, QCoreApplication::translate("Help", "Help is not available: the help file %1 was not found.")
                          .arg(QDir::toNativeSeparators(htmlFile)),
              Msg::Buttons::Ok, Msg::Icon::Exclamation, QCoreApplication::translate("Help", "Help"));
    return true;
}
} // namespace

QString Help::Folder()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/orvane/help"));
}

void Help::SetFolder(const QString& folder) { FolderOverride() = folder; }

QString Help::HtmlFile(const QString& helpFile)
{
    const QString base = QFileInfo(QString(helpFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    return QDir(Folder()).filePath(base.toLower() + QStringLiteral(".html"));
}

bool Help::ShowContents(QWidget* parent, const QString& helpFile)
{
    const QString html = HtmlFile(helpFile);
    if (Missing(parent, helpFile, html))
        return false;
    OpenViewer(parent, html)->findChild<QTextBrowser*>(QStringLiteral("HelpText"))->moveCursor(QTextCursor::Start);
    return true;
}

bool Help::ShowKeyword(QWidget* parent, const QString& helpFile, const QString& keyword)
{
    const QString html = HtmlFile(helpFile);
    if (Missing(parent, helpFile, html))
        return false;
    QDialog* viewer = OpenViewer(parent, html);
    auto* search = viewer->findChild<QLineEdit*>(QStringLiteral("HelpSearch"));
    search->setText(keyword);
    search->setFocus();
    if (!keyword.isEmpty())
        viewer->findChild<QTextBrowser*>(QStringLiteral("HelpText"))->find(keyword);
    return true;
}

bool Help::ShowContext(QWidget* parent, const QString& helpFile, int contextId)
{
    const QString html = HtmlFile(helpFile);
    if (Missing(parent, helpFile, html))
        return false;
    QDialog* viewer = OpenViewer(parent, html);
    viewer->findChild<QTextBrowser*>(QStringLiteral("HelpText"))
        ->scrollToAnchor(QStringLiteral("ctx%1").arg(contextId));
    return true;
}

bool Help::ShowCommand(QWidget* parent, const QString& helpFile, int command, int contextId,
                       const QString& keyword)
{
    switch (command) {
    case 1: return ShowContext(parent, helpFile, contextId);
    case 257: return ShowKeyword(parent, helpFile, keyword);
    default: return ShowContents(parent, helpFile);
    }
}

QWidget* Help::Viewer() { return ViewerWindow(); }

} // namespace ui
