/*
 * Shows help pages in a single window that is reused while it stays visible. The public calls turn
 * a help file name into a HelpBook, report a missing book in a message and return false, or else
 * hand the book to the viewer and open a page. The viewer is tracked by a guarded pointer, since
 * it deletes itself when closed. Searching fills a result list and opens the first hit straight
 * away.
 */
#include "Help.h"

#include "Msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {
QString& FolderOverride()
{
    // Empty means no override, which is how Folder() reads it.
    static QString folder;
    return folder;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("Help", text);
}

// The program's one help window: a Contents button and a search box over
// the page shown, and the list of pages the last search found.
class HelpViewer : public QWidget {
public:
    explicit HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), m_book(QString(), QString())
    {
        setObjectName(QStringLiteral("HelpViewer"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        auto* bar = new QHBoxLayout;
        m_contents = new QPushButton(Tr("&Contents"), this);
        m_contents->setObjectName(QStringLiteral("HelpContents"));
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("HelpSearch"));
        m_search->setPlaceholderText(Tr("Search"));
        m_find = new QPushButton(Tr("&Search"), this);
        m_find->setObjectName(QStringLiteral("HelpFind"));
        bar->addWidget(m_contents);
        bar->addWidget(m_search, 1);
        bar->addWidget(m_find);
        m_results = new QListWidget(this);
        m_results->setObjectName(QStringLiteral("HelpResults"));
        m_results->setMaximumHeight(140);
        m_results->hide();
        m_text = new QTextBrowser(this);
        m_text->setObjectName(QStringLiteral("HelpText"));
        layout->addLayout(bar);
        layout->addWidget(m_results);
        layout->addWidget(m_text, 1);

        // The book is read at the time of the click, so the button follows a later SetBook.
        connect(m_contents, &QPushButton::clicked, this, [this] { Open(m_book.ContentsFile()); });
        connect(m_search, &QLineEdit::returnPressed, this, &HelpViewer::RunSearch);
        connect(m_find, &QPushButton::clicked, this, &HelpViewer::RunSearch);
        connect(m_results, &QListWidget::itemActivated, this, &HelpViewer::OpenResult);
        connect(m_results, &QListWidget::itemClicked, this, &HelpViewer::OpenResult);
        // A link followed inside the page changes the source without passing through Open, so the
        // title is also refreshed from here.
        connect(m_text, &QTextBrowser::sourceChanged, this, [this] { ShowTitle(); });
        resize(720, 540);
    }

    void SetBook(const HelpBook& book) { m_book = book; }

    void Open(const QString& file)
    {
        const QUrl url = QUrl::fromLocalFile(file);
        // Asking for the page already shown does not load it again; it only goes back to the top.
        if (m_text->source() != url)
            m_text->setSource(url);
        // QTextBrowser::find searches onward from the cursor, so OpenResult relies on this move to
        // find the first occurrence in the page.
        m_text->moveCursor(QTextCursor::Start);
        ShowTitle();
    }

    void StartSearch(const QString& words)
    {
        m_search->setText(words);
        m_search->setFocus();
        // Blank words only put the focus in the search box and leave the current page and results
        // alone.
        if (!words.trimmed().isEmpty())
            RunSearch();
    }

private:
    void ShowTitle()
    {
        const QString title = m_text->documentTitle().simplified();
        setWindowTitle(title.isEmpty() ? Tr("Help") : title);
    }

    void RunSearch()
    {
        const QString words = m_search->text();
        m_results->clear();
        const std::vector<HelpBook::Hit> hits = m_book.Search(words);
        for (const HelpBook::Hit& hit : hits) {
            auto* item = new QListWidgetItem(hit.title, m_results);
            // OpenResult reads the page's file back from this role.
            item->setData(Qt::UserRole, hit.file);
        }
        if (hits.empty()) {
            auto* none = new QListWidgetItem(Tr("No topics found."), m_results);
            // Without flags the row cannot be selected or activated. It also carries no file,
            // which OpenResult takes as nothing to open.
            none->setFlags(Qt::NoItemFlags);
        }
        m_results->show();
        if (!hits.empty()) {
            // Selecting a row from code emits neither itemClicked nor itemActivated, so the page
            // is opened explicitly.
            m_results->setCurrentRow(0);
            OpenResult(m_results->item(0));
        }
    }

    void OpenResult(QListWidgetItem* item)
    {
        const QString file = item ? item->data(Qt::UserRole).toString() : QString();
        if (file.isEmpty())
            return;
        Open(file);
        // Show the user where the first word stands in the page.
        const QStringList words =
            m_search->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Only the first word is looked up: "print report" selects "print". If the page text lacks
        // it, the view stays at the top.
        if (!words.isEmpty())
            m_text->find(words.first());
    }

    HelpBook m_book;
    QPushButton* m_contents = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_find = nullptr;
    QListWidget* m_results = nullptr;
    QTextBrowser* m_text = nullptr;
};

QPointer<HelpViewer>& ViewerWindow()
{
    // QPointer turns null by itself when the window is destroyed, whether by closing or along with
    // its parent.
    static QPointer<HelpViewer> viewer;
    return viewer;
}

HelpViewer* OpenViewer(QWidget* parent, const HelpBook& book)
{
    HelpViewer* viewer = ViewerWindow();
    // A viewer closed by the user is on its way out (deleted on close).
    if (!viewer || !viewer->isVisible()) {
        // The viewer belongs to the caller's top-level window and is destroyed with it, not with
        // the smaller widget that asked for help.
        viewer = new HelpViewer(parent ? parent->window() : nullptr);
        ViewerWindow() = viewer;
    }
    // Set for a reused window too, so Contents and Search work on the book just asked for, not the
    // previous one.
    viewer->SetBook(book);
    viewer->show();
    viewer->raise();
    return viewer;
}

bool Missing(QWidget* parent, const HelpBook& book)
{
    // The callers check this before OpenViewer, so a missing book brings up the message and no
    // empty window.
    if (book.Exists())
        return false;
    Msg::Show(parent, Tr("Help is not available: the help file %1 was not found.")
                          .arg(QDir::toNativeSeparators(book.ContentsFile())),
              Msg::Buttons::Ok, Msg::Icon::Exclamation, Tr("Help"));
    return true;
}
} // namespace

QString Help::Folder()
{
    // The override wins, then a help folder beside the program, then the shared one. The last path
    // is returned without checking that it exists; Missing reports it if the book is not there.
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString beside = programs.absoluteFilePath(QStringLiteral("help"));
    if (QFileInfo(beside).isDir())
        return beside;
    // cleanPath resolves the "..": a program in /opt/app/bin gets a folder under /opt/app/share.
    return QDir::cleanPath(programs.absoluteFilePath(QStringLiteral("../share/orvane/help")));
}

void Help::SetFolder(const QString& folder) { FolderOverride() = folder; }

HelpBook Help::Book(const QString& helpFile)
{
    // Backslashes are replaced first because QFileInfo does not split on them on every platform.
    // Only the file's name counts, in lower case and without its last suffix: "C:\APP\Orders.HLP"
    // becomes "orders".
    const QString base = QFileInfo(QString(helpFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    return HelpBook(Folder(), base.toLower());
}

QString Help::HtmlFile(const QString& helpFile)
{
    return Book(helpFile).ContentsFile();
}

bool Help::ShowContents(QWidget* parent, const QString& helpFile)
{
    const HelpBook book = Book(helpFile);
    if (Missing(parent, book))
        return false;
    OpenViewer(parent, book)->Open(book.ContentsFile());
    return true;
}

bool Help::ShowKeyword(QWidget* parent, const QString& helpFile, const QString& keyword)
{
    const HelpBook book = Book(helpFile);
    if (Missing(parent, book))
        return false;
    HelpViewer* viewer = OpenViewer(parent, book);
    // The contents page goes up first, so there is something to read when the keyword is blank or
    // finds nothing; a hit then replaces it.
    viewer->Open(book.ContentsFile());
    viewer->StartSearch(keyword);
    return true;
}

bool Help::ShowContext(QWidget* parent, const QString& helpFile, int contextId)
{
    const HelpBook book = Book(helpFile);
    if (Missing(parent, book))
        return false;
    OpenViewer(parent, book)->Open(book.TopicFile(contextId));
    return true;
}

bool Help::ShowCommand(QWidget* parent, const QString& helpFile, int command, int contextId,
                       const QString& keyword)
{
    // The context id is used only by command 1 and the keyword only by 257; other commands ignore
    // both and show the contents.
    switch (command) {
    case 1: return ShowContext(parent, helpFile, contextId);
    case 257: return ShowKeyword(parent, helpFile, keyword);
    default: return ShowContents(parent, helpFile);
    }
}

// Null when no viewer exists. A window just closed may still be returned until its deferred
// deletion has run.
QWidget* Help::Viewer() { return ViewerWindow(); }

} // namespace ui
