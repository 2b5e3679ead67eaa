#pragma once

#include "ui/Form.h"

#include <QListWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace orvane {

// A folder list in the manner of a directory list box: the folder's
// ancestors from the root down, then its sub-folders; a double-click opens
// the folder clicked. Path() is the current folder.
class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(QWidget* parent = nullptr);
    QString Path() const { return m_path; }
    // False (nothing changed) when the folder does not exist.
    bool SetPath(const QString& folder);

signals:
    void PathChanged(const QString& folder);

private:
    QString m_path;
};

// "Change Orvane Database Location": picks the folder that holds
// orvane3.mdb, proves the file opens and, with "Set As Default", writes it
// to DBPath. The chosen folder comes back in DialogValues(1) ("" when
// closed). Modal; owned by the caller.
class ChangeDB : public ui::Form {
    Q_OBJECT
public:
    explicit ChangeDB(QWidget* parent = nullptr);

    void OkClicked();
    void CloseClicked();

protected:
    void Load() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    void DriveChanged(int index);

    DirList* m_dir;
    QComboBox* m_drive;
    QCheckBox* m_default;
    QPushButton* m_ok;
    QPushButton* m_close;
};

} // namespace orvane
