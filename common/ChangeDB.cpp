/*
 * Lets the user pick a database folder and hands it back through the session's DialogValues[1].
 * DirList holds the current folder, which Load takes from the session and which a double-click or
 * the drive box changes through SetPath. OkClicked accepts that folder only after opening its
 * database read-only and finding a known table; until then the dialog stays open and the result
 * stays empty. The session's own DatabasePath is not changed here.
 */
#include "common/ChangeDB.h"

#include "common/CentreForm.h"
#include "common/IniManager.h"
#include "common/Session.h"
#include "db/Database.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace orvane {

DirList::DirList(QWidget* parent) : QListWidget(parent)
{
    // The path is copied out of the item first, because SetPath clears the list and deletes the
    // item with it.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { SetPath(item->data(Qt::UserRole).toString()); });
}

// Checks the folder before touching anything, then rebuilds the whole list. For /data/desk the
// rows are "/", "data" indented by 2 and "desk" by 4, followed by the sub-folders of desk,
// indented by 6.
bool DirList::SetPath(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return false;
    m_path = QDir::cleanPath(info.absoluteFilePath());
    clear();
    // The ancestors, root first, each indented one step further.
    QStringList chain;
    // Climbs from the folder to the root, prepending each step, so the chain ends up root first.
    for (QDir d(m_path);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& path : chain) {
        // A root has no file name, so its path is shown instead.
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        // The row text is indented and holds only the last name, so the full path travels with the
        // item.
        item->setData(Qt::UserRole, path);
        ++depth;
    }
    // Done before the sub-folders are added, while the last row is still the folder itself.
    setCurrentRow(count() - 1);
    const QStringList subFolders = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subFolders) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, this);
        item->setData(Qt::UserRole, QDir(m_path).filePath(sub));
    }
    // Emitted once the list is complete, so a receiver sees the new rows and Path() already
    // agrees.
    emit PathChanged(m_path);
    return true;
}

ChangeDB::ChangeDB(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("ChangeDB"));
    SetCaption(QStringLiteral("Change Orvane Database Location"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetKeyPreview(true);

    auto* label = new QLabel(QStringLiteral("Database Location"), this);
    label->setObjectName(QStringLiteral("Label2"));
    m_dir = new DirList(this);
    m_dir->setObjectName(QStringLiteral("Dir1"));
    m_drive = new QComboBox(this);
    m_drive->setObjectName(QStringLiteral("Drive1"));
    // Mounted file systems stand in for the workstation's drives.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            m_drive->addItem(volume.rootPath(), volume.rootPath());
    }
    m_default = new QCheckBox(QStringLiteral("Set As &Default"), this);
    m_default->setObjectName(QStringLiteral("default"));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("okf"));
    m_ok->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("closef"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_default);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_dir);
    layout->addWidget(m_drive);
    layout->addLayout(buttons);
    resize(420, 360);

    connect(m_ok, &QPushButton::clicked, this, &ChangeDB::OkClicked);
    SetDefaultButton(m_ok);
    connect(m_close, &QPushButton::clicked, this, &ChangeDB::CloseClicked);
    // The activated signal comes only from a choice by the user, so selecting the volume in Load
    // does not reset the folder to the volume's root.
    connect(m_drive, &QComboBox::activated, this, &ChangeDB::DriveChanged);
}

void ChangeDB::Load()
{
    CentreForm(*this);
    const QString folder = session().DatabasePath;
    // An empty or unreachable folder leaves the lists at the current folder.
    if (!m_dir->SetPath(folder))
        m_dir->SetPath(QDir::currentPath());
    const QString volume = QStorageInfo(m_dir->Path()).rootPath();
    const QSignalBlocker block(m_drive);
    // A volume missing from the list, which is filled once in the constructor, leaves the drive
    // box as it was.
    const int index = m_drive->findData(volume);
    if (index >= 0)
        m_drive->setCurrentIndex(index);
    // Emptied at the start, so a dialog that ends in any way but a successful OK does not hand
    // back an earlier choice.
    session().DialogValues[1].clear();
}

void ChangeDB::DriveChanged(int index)
{
    // A drive that is not ready leaves the folder list where it was.
    m_dir->SetPath(m_drive->itemData(index).toString());
}

// Both keys go through the buttons' click(), so they take the same path as the mouse.
void ChangeDB::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed)
{
    if (key == Qt::Key_Escape) {
        consumed = true;
        m_close->click();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        consumed = true;
        m_ok->click();
    }
}

void ChangeDB::OkClicked()
{
    const QString folder = m_dir->Path();
    // Used only in the messages; the file tested and opened is the one DatabaseFile gives for the
    // folder.
    const QString shown = folder + QStringLiteral("/orvane3.mdb");
    if (!QFileInfo(DatabaseFile(folder)).isFile()) {
        ui::Msg::Show(this, QStringLiteral("Unable to locate file: ") + shown, ui::Msg::Buttons::Ok,
                      ui::Msg::Icon::Exclamation, QStringLiteral("Change Database Location"));
        return;
    }
    try {
        // Only looked at: a file of another program stays as it was.
        db::Database::Options lookOnly;
        lookOnly.readOnly = true;
        auto database = db::Database::Open(DatabaseFile(folder), lookOnly);
        // A file that opens but has no System_Users table is taken for another program's database.
        const bool ours = database->TableExists(QStringLiteral("System_Users"));
        database->Close();
        // Thrown inside the try, so a foreign file gets the same message as one that fails to
        // open, and the dialog stays open for another choice.
        if (!ours)
            throw db::Error(db::err::UnrecognizedFormat,
                            QStringLiteral("Unrecognized database format '%1'.").arg(DatabaseFile(folder)));
    } catch (const db::Error& e) {
        ui::Msg::Show(this,
                      QStringLiteral("An error occurred while trying to open database: ") + shown
                          + QStringLiteral("\n\n") + e.text(),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Change Database"));
        return;
    }
    // Written only after the file has passed both checks; without the tick the choice reaches the
    // caller alone and the stored default stays.
    if (m_default->isChecked())
        WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), folder);
    session().DialogValues[1] = folder;
    UnloadForm();
}

void ChangeDB::CloseClicked()
{
    session().DialogValues[1].clear();
    UnloadForm();
}

} // namespace orvane
