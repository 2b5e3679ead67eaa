#pragma once

#include "common/ObjectLinks.h"
#include "ui/Form.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QMenuBar;
class QTemporaryDir;

namespace orvane {

// The object link window: the one document of a record (DialogValues slot
// 1 the kind of record, slot 2 its key) kept in Object_Links. The document
// opens in the desktop's default program; when that program saves it, the
// change goes back into the row. Every change is written to the row at
// once. Shown modally by the record windows; GUI thread.
class frmOLE : public ui::Form {
    Q_OBJECT
public:
    explicit frmOLE(QWidget* parent = nullptr);
    ~frmOLE() override;

    // Positions on the record's row, adding it when there is none; the tag
    // becomes "Open" or "New".
    void ShowObject();
    void ShowObjectCaption();
    void ShowLinkingHelp();

    // The menu commands, as their menu items run them.
    void NewObject();
    void CopyObject();
    void CutObject();
    void PasteSpecial();
    void UpdateObject();
    // Opens the document in its default program (double-click on OLE1).
    void OpenObject();
    bool CanPaste() const;

    const LinkedObject& Object() const { return m_object; }
    QLabel* Container() const { return m_container; }

    // The caller's side: a record without a key gets "Unable to set object
    // link.  You must first select a current record."; otherwise the slots
    // are set and the window shown modally.
    static void ManageObjectLink(QWidget* caller, const QString& kind, const QString& key);

    // How documents are opened; tests put their own in place.
    using Opener = std::function<bool(const QUrl& url)>;
    static Opener SetOpener(Opener opener);

    // The opened copy changed on disk (the watcher calls it).
    void DocumentChanged(const QString& path);

protected:
    void Load() override;
    void Activate() override;
    void Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InsertObjectDialog();
    void Store();
    void ShowContents();
    QString Kind() const { return m_kind; }

    QMenuBar* m_menuBar;
    QMenu* m_editMenu;
    QAction* m_pasteSpecial;
    QLabel* m_container;
    QFileSystemWatcher* m_watcher;
    std::unique_ptr<QTemporaryDir> m_openDir;
    QString m_openedPath;
    QString m_kind;
    QString m_key;
    LinkedObject m_object;
};

} // namespace orvane
