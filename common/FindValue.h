#pragma once

#include "ui/Form.h"

#include <QPoint>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace db {
class Recordset;
}

namespace orvane {

// "Find Value": type-ahead look-up of a key in one table's index, showing
// up to 50 neighbouring entries. The caller puts the starting text into the
// main window's tag, loads the dialog, sets its tag to the table, the
// fieldname() caption and the caption, puts the index name into
// DialogValues slot 1 ("PrimaryKey", or "User Name" for users by name) and
// shows it modally; afterwards slot 1 holds the key (column 0) of the chosen
// row, or "" when the user closed the dialog. For `Users` the add button
// adds a new user with UserProfile, whose id becomes the result.
//
// The list table is a read-only record set on the session's AppDatabase,
// open from the first activation to the unload. GUI thread only.
class FindValue : public ui::Form {
    Q_OBJECT
public:
    explicit FindValue(QWidget* parent = nullptr);
    ~FindValue() override;

    QLabel* fieldname() const { return m_fieldName; }
    QLineEdit* fieldvalue() const { return m_fieldValue; }
    QListWidget* List1() const { return m_list; }
    QPushButton* selectf() const { return m_select; }
    QPushButton* closef() const { return m_close; }
    QToolButton* addbutton() const { return m_add; }

    void Select();
    void CloseDialog();
    void AddNew();

protected:
    void Load() override;
    void FirstActivate() override;
    void Unload(bool& cancel) override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    void FillList();
    void SetValueText(const QString& text);

    QLabel* m_fieldName = nullptr;
    QLineEdit* m_fieldValue = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_close = nullptr;
    QToolButton* m_add = nullptr;

    std::unique_ptr<db::Recordset> m_table;
    QString m_index;
    bool m_settingText = false;
    bool m_chosen = false;
};

// The callers' whole exchange with the dialog: the start text in the main
// window's tag, the index in DialogValues slot 1, table, field caption and
// caption set, the dialog placed with its top-left corner at topLeft
// (screen coordinates) and shown modally. Returns the chosen key, "" when
// nothing was chosen.
QString RunFindValue(QWidget* parent, const QString& table, const QString& fieldCaption,
                     const QString& startText, const QPoint& topLeft,
                     const QString& index = QStringLiteral("PrimaryKey"));

} // namespace orvane
