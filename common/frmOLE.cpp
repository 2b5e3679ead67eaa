/*
 * Keeps one file, picture or text for a record, identified by kind and key, and lets the user
 * view, replace, copy and edit it. ManageObjectLink passes kind and key through DialogValues slots
 * 1 and 2, and ShowObject reads the row they name into m_object. That is the working copy:
 * commands change it and call Store, which writes the row and redraws. An embedded object is
 * opened as a watched temporary file, and DocumentChanged brings its saves back to the row; a
 * linked object is opened where it lies.
 */
#include "common/frmOLE.h"

#include "common/CentreForm.h"
#include "common/Session.h"
#include "db/Database.h"
#include "ui/FileDialog.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace orvane {

namespace {

frmOLE::Opener& opener()
{
    // One opener serves the whole program, so replacing it through SetOpener affects every window.
    static frmOLE::Opener open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return open;
}

db::Database* appDatabase()
{
    const auto& database = session().AppDatabase;
    // A missing and a closed database both give null, so callers test one pointer. The session
    // keeps ownership; use the pointer within the call and do not store it.
    return database && database->IsOpen() ? database.get() : nullptr;
}

// A safe file name for the opened copy: the stored name without folders.
QString copyName(const LinkedObject& o)
{
    QString name = QFileInfo(o.fileName).fileName();
    // A name such as ".." would point to a folder, and other names with a leading point can be
    // hidden files; both become "document".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("document");
    return name;
}

} // namespace

frmOLE::frmOLE(QWidget* parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmOLE"));
    SetCaption(QStringLiteral("OLE Object Container"));
    // ManageObjectLink creates the window with new and keeps no pointer to it, so the form has to
    // free itself.
    SetDeleteOnUnload(true);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    m_menuBar = new QMenuBar(this);
    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("selectfile"));
    file->addAction(QStringLiteral("&New..."), this, &frmOLE::NewObject)->setObjectName(QStringLiteral("selectnew"));
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, [this] { UnloadForm(); })->setObjectName(QStringLiteral("selectexit"));
    m_editMenu = m_menuBar->addMenu(QStringLiteral("&Edit"));
    m_editMenu->setObjectName(QStringLiteral("selectedit"));
    m_editMenu->addAction(QStringLiteral("&Copy"), this, &frmOLE::CopyObject)->setObjectName(QStringLiteral("selectcopy"));
    m_editMenu->addAction(QStringLiteral("Cu&t"), this, &frmOLE::CutObject)->setObjectName(QStringLiteral("selectcut"));
    m_pasteSpecial = m_editMenu->addAction(QStringLiteral("Paste &Special..."), this, &frmOLE::PasteSpecial);
    m_pasteSpecial->setObjectName(QStringLiteral("selectpaste"));
    m_editMenu->addSeparator();
    m_editMenu->addAction(QStringLiteral("&Update "), this, &frmOLE::UpdateObject)->setObjectName(QStringLiteral("selectupdate"));
    // The clipboard can change at any time, so the entry's state is worked out each time the menu
    // opens.
    connect(m_editMenu, &QMenu::aboutToShow, this, [this] { m_pasteSpecial->setEnabled(CanPaste()); });
    QAction* help = m_menuBar->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("selecthelp"));
    connect(help, &QAction::triggered, this, &frmOLE::ShowLinkingHelp);

    m_container = new QLabel(this);
    m_container->setObjectName(QStringLiteral("OLE1"));
    m_container->setAlignment(Qt::AlignCenter);
    m_container->setFrameShape(QFrame::Box);
    m_container->setToolTip(QStringLiteral("OLE Link Management"));
    // Double-clicks and context menu requests on the label are handled in eventFilter.
    m_container->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_container);

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &frmOLE::DocumentChanged);
    resize(480, 360);
}

// Deleting the temporary directory through its unique_ptr needs the complete QTemporaryDir type,
// which is known here.
frmOLE::~frmOLE() = default;

frmOLE::Opener frmOLE::SetOpener(Opener open)
{
    // The former opener is returned so that a caller can put it back later. An empty function
    // restores the desktop's own handler, so opener() can be called without a test.
    Opener previous = opener();
    opener() = open ? std::move(open) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return previous;
}

void frmOLE::ManageObjectLink(QWidget* caller, const QString& kind, const QString& key)
{
    // Tested before the slots are written, so a refused call leaves their values alone.
    if (key.isEmpty()) {
        ui::Msg::Warn(caller, QStringLiteral("Unable to set object link.  You must first select a current record."),
                      QStringLiteral("Manage Object Linking"));
        return;
    }
    // The slots must be filled before the window is shown, because ShowObject reads them on
    // activation.
    session().DialogValues[1] = kind;
    session().DialogValues[2] = key;
    auto* window = new frmOLE;
    window->ShowModal();
}

void frmOLE::Load()
{
    CentreForm(*this);
    session().CurrentTableName = QStringLiteral("Object_Links");
}

void frmOLE::Activate()
{
    // This has to come first, as it sets the tag tested next. "New" means that no row was found
    // for the record, so the user is asked for a file at once.
    ShowObject();
    if (Tag() == QLatin1String("New"))
        InsertObjectDialog();
    ShowObjectCaption();
}

void frmOLE::Unload(bool& /*cancel*/)
{
    // The watch ends before the directory is deleted, so that removing the copy is not reported as
    // a change to it.
    m_watcher->removePaths(m_watcher->files());
    m_openDir.reset();
}

void frmOLE::ShowObject()
{
    m_kind = session().DialogValues[1];
    m_key = session().DialogValues[2];
    // Cleared first, so that a failed read shows an empty container and not the object of an
    // earlier record.
    m_object = {};
    db::Database* database = appDatabase();
    if (!database)
        return;
    try {
        SetTag(FindOrAddObjectLink(*database, m_kind, m_key) ? QStringLiteral("Open") : QStringLiteral("New"));
        m_object = ReadObjectLink(*database, m_kind, m_key);
    } catch (const db::Error&) {
        // As the container's own failures: ignored.
    }
    ShowContents();
    m_container->setVisible(true);
}

void frmOLE::ShowObjectCaption()
{
    if (!m_object.IsEmpty())
        SetCaption(m_object.ClassName() + QStringLiteral(" Object"));
}

void frmOLE::ShowContents()
{
    if (m_object.IsEmpty()) {
        m_container->clear();
        return;
    }
    QString text = m_object.fileName;
    if (m_object.linked)
        text += QStringLiteral("\n") + m_object.sourcePath;
    if (m_object.mimeType.startsWith(QLatin1String("image/"))) {
        QImage image;
        // A picture that cannot be decoded falls through to the text below and still shows its
        // file name.
        if (image.loadFromData(m_object.content)) {
            // Scaled from the stored content each time and not from the last pixmap, so repeated
            // resizing does not blur the picture.
            m_container->setPixmap(QPixmap::fromImage(image.scaled(m_container->size(), Qt::KeepAspectRatio)));
            return;
        }
    }
    m_container->setText(text);
}

void frmOLE::Store()
{
    if (db::Database* database = appDatabase()) {
        try {
            WriteObjectLink(*database, m_kind, m_key, m_object);
        } catch (const db::Error&) {
        }
    }
    // The window shows m_object whether or not the row could be written.
    ShowContents();
}

bool frmOLE::InsertObjectDialog()
{
    const QString path = ui::FileDialog::GetOpenFileName(this, QStringLiteral("Insert Object"));
    if (path.isEmpty())
        return false;
    // The false asks for a copy of the file's content, not a link. m_object is replaced only once
    // the file has been read, so a cancelled dialog or a failed read keeps the present object.
    const auto object = ObjectFromFile(path, false);
    if (!object)
        return false;
    m_object = *object;
    Store();
    return true;
}

void frmOLE::NewObject()
{
    InsertObjectDialog();
    // The test is on the object and not on the dialog's result: cancelling while an object is
    // already held gives no message.
    if (m_object.IsEmpty())
        ui::Msg::Show(this, QStringLiteral("Object not created."));
    ShowObjectCaption();
}

void frmOLE::CopyObject()
{
    ui::WaitCursor wait;
    if (m_object.IsEmpty())
        return;
    auto* data = new QMimeData;
    // A link is copied as a file address, which CanPaste and PasteSpecial accept as a file.
    // Embedded content goes out as its own type, and text also as plain text for programs that do
    // not know that type.
    if (m_object.linked) {
        data->setUrls({QUrl::fromLocalFile(m_object.sourcePath)});
    } else {
        data->setData(m_object.mimeType, m_object.content);
        if (m_object.mimeType.startsWith(QLatin1String("text/")))
            data->setText(QString::fromUtf8(m_object.content));
    }
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void frmOLE::CutObject()
{
    if (m_object.IsEmpty())
        return;
    // Without this, a late save of the opened copy could overwrite an object inserted after the
    // cut.
    m_watcher->removePaths(m_watcher->files());
    m_object = {};
    Store();
    ShowObject();   // re-read the row
}

bool frmOLE::CanPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return false;
    for (const QUrl& url : data->urls()) {
        // A folder or a remote address does not count as a file, though the clipboard can still
        // qualify below through its text.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return true;
    }
    return data->hasImage() || data->hasText();
}

void frmOLE::PasteSpecial()
{
    if (!CanPaste())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    std::optional<LinkedObject> pasted;
    // A file is tried first, then a picture, then text. File managers often offer a file's path as
    // text too, so trying text earlier could paste the path in place of the file. Only the first
    // local file is used.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
            continue;
        // A file on the clipboard can be pasted as a copy or as a link.
        const auto answer = ui::Msg::Show(this,
                                          QStringLiteral("Paste a link to %1?\n\nChoose No to paste a copy of the file.")
                                              .arg(url.toLocalFile()),
                                          ui::Msg::Buttons::YesNoCancel, ui::Msg::Icon::Question,
                                          QStringLiteral("Paste Special"));
        if (answer == ui::Msg::Answer::Cancel)
            return;
        pasted = ObjectFromFile(url.toLocalFile(), answer == ui::Msg::Answer::Yes);
        break;
    }
    if (!pasted && data->hasImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A clipboard picture is bare pixels without a file format, so it is encoded as PNG to
        // have bytes that can be stored and opened.
        qvariant_cast<QImage>(data->imageData()).save(&buffer, "PNG");
        pasted = LinkedObject{QStringLiteral("Picture.png"), QStringLiteral("image/png"), png, {}, false};
    }
    if (!pasted && data->hasText())
        pasted = LinkedObject{QStringLiteral("Text.txt"), QStringLiteral("text/plain"), data->text().toUtf8(), {}, false};
    if (!pasted)
        return;
    ui::WaitCursor wait;
    // The first change to the object: each return above leaves it and its row as they were.
    m_object = *pasted;
    Store();
    ShowObjectCaption();
}

void frmOLE::UpdateObject()
{
    ui::WaitCursor wait;
    // Only an embedded object with a known source can be refreshed. A link already opens its
    // source file, and pictures and text pasted as such have no source path.
    if (m_object.IsEmpty() || m_object.linked || m_object.sourcePath.isEmpty())
        return;
    const auto fresh = ObjectFromFile(m_object.sourcePath, false);
    if (!fresh)
        return;   // the source is gone: keep what is stored
    // Only the content is taken over; name, type and source path stay.
    m_object.content = fresh->content;
    Store();
}

void frmOLE::OpenObject()
{
    if (m_object.IsEmpty())
        return;
    if (m_object.linked) {
        // The program edits the source file itself, so there is no copy to watch or bring back.
        opener()(QUrl::fromLocalFile(m_object.sourcePath));
        return;
    }
    // An embedded document opens as a private copy; its saves come back.
    m_openDir = std::make_unique<QTemporaryDir>();
    if (!m_openDir->isValid())
        return;
    m_openedPath = m_openDir->filePath(copyName(m_object));
    QFile f(m_openedPath);
    // A short write counts as a failure: a cut-off copy must not be opened, since saving it would
    // replace the full content in the row.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_object.content) != m_object.content.size())
        return;
    // Closing puts all the content on disk before the other program reads it, and before the watch
    // starts, so this write is not taken for a user's save.
    f.close();
    QFile::setPermissions(m_openedPath, QFile::ReadOwner | QFile::WriteOwner);
    m_watcher->addPath(m_openedPath);
    opener()(QUrl::fromLocalFile(m_openedPath));
}

void frmOLE::DocumentChanged(const QString& path)
{
    // Signals from an earlier copy, or for an object since cut or replaced by a link, must not
    // overwrite m_object.
    if (path != m_openedPath || m_object.IsEmpty() || m_object.linked)
        return;
    // Programs that save by replacing the file drop it from the watcher.
    if (!m_watcher->files().contains(path) && QFileInfo::exists(path))
        m_watcher->addPath(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = f.readAll();
    // One save can raise several signals. Comparing the bytes keeps the same content from being
    // written to the row again.
    if (content == m_object.content)
        return;
    m_object.content = content;
    Store();
}

void frmOLE::ShowLinkingHelp()
{
    ui::Msg::Show(this,
                  QStringLiteral("To insert a new object, choose New from the File menu, and then select an object "
                                 "from the Insert Object dialog box.\n\n"
                                 "To edit an object, double-click the object to display the editing environment for "
                                 "the application from which the object originated.\n\n"
                                 "Click the object with the right mouse button to view the object's verbs.\n\n"
                                 "Use the Copy, Cut, and Paste Special commands to copy, cut, and paste objects.\n\n"
                                 "Choose the Update command to update the contents of the insertable object."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Information, QStringLiteral("Object Linking Instructions"));
}

void frmOLE::resizeEvent(QResizeEvent* event)
{
    ui::Form::resizeEvent(event);
    // Only a picture is scaled to the label and has to be drawn anew at each size.
    if (m_object.mimeType.startsWith(QLatin1String("image/")))
        ShowContents();
}

bool frmOLE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            OpenObject();
            // True ends the event here, so the label does not see the double-click.
            return true;
        }
        // An empty container has nothing to open, so its request goes on to the base class and no
        // menu appears.
        if (event->type() == QEvent::ContextMenu && !m_object.IsEmpty()) {
            // The object's verbs.
            QMenu verbs(this);
            verbs.addAction(QStringLiteral("&Open"), this, &frmOLE::OpenObject);
            // exec returns only when the menu has closed, which lets the menu live on the stack.
            verbs.exec(QCursor::pos());
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

} // namespace orvane
