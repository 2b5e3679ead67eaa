#pragma once

#include "db/Database.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace db {
class Recordset;
}

namespace ui {

class BoundControl;

// The validate event's action codes.
namespace DataAction {
constexpr int Cancel = 0;       // a handler sets this to stop the operation
constexpr int MoveFirst = 1;
constexpr int MovePrevious = 2;
constexpr int MoveNext = 3;
constexpr int MoveLast = 4;
constexpr int AddNew = 5;
constexpr int Update = 6;
constexpr int Delete = 7;
constexpr int Find = 8;
constexpr int Bookmark = 9;
constexpr int Close = 10;
constexpr int Unload = 11;
}

// The bound data control (`Data1`...): a record set over a database and a
// record source, a small navigation bar (first, previous, next, last and a
// caption) and the bound controls that show the current record.
//
// Every move, find, bookmark, add, update, delete and close goes through the
// control - not through Recordset() directly - so that it raises
// Validate(action, save) before the current record is left or stored:
// save comes in true when a bound control was changed on screen or the
// record set is editing or adding; a handler may clear it (the changes are
// dropped: the edit or add is cancelled) or set action to DataAction::Cancel
// (the operation does not happen). With save still set the control writes
// the changed bound controls into the record and stores it. After a move the
// control shows the new record in its bound controls and raises Reposition.
// Moving past either end stays on the first or last record.
//
// Public operations throw db::Error as the database layer does; failures of
// the navigation bar's own buttons raise Error(number, text, showDefault)
// instead, and the standard message ("text (n).") is shown through the
// message seam unless a handler clears showDefault.
//
// Connect to Validate and Error with direct connections (the default): their
// arguments are references the handler changes.
//
// Owns its record set; shares the database connection. GUI thread only.
class DataControl : public QWidget {
    Q_OBJECT
public:
    explicit DataControl(QWidget* parent = nullptr);
    ~DataControl() override;

    // The database: a file name (opened at Refresh through the resolver) or
    // an open connection.
    QString DatabaseName() const;
    void SetDatabaseName(const QString& file);
    void SetDatabase(std::shared_ptr<db::Database> database);
    std::shared_ptr<db::Database> Database() const { return m_database; }
    // The connection Refresh will use, opened through the resolver when
    // only a file name is set.
    std::shared_ptr<db::Database> Connection();

    // How a file name becomes a connection. The default resolver reuses a
    // connection opened through it (or given to ShareDatabase) for the same
    // file while one is alive, else opens the file.
    using Resolver = std::function<std::shared_ptr<db::Database>(const QString& file)>;
    static void SetResolver(Resolver resolver);
    static void ShareDatabase(const std::shared_ptr<db::Database>& database);

    // A table name or an SQL statement.
    QString RecordSource() const { return m_recordSource; }
    void SetRecordSource(const QString& source) { m_recordSource = source; }
    db::RecordsetType RecordsetType() const { return m_type; }
    void SetRecordsetType(db::RecordsetType type) { m_type = type; }

    // A read-only control stores nothing: bound changes are dropped and
    // AddNew, Update and Delete fail with err::NotUpdatable.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Opens the record source afresh (on the first record) without a
    // validate event; shows it and raises RecordsetChanged and Reposition.
    void Refresh();
    db::Recordset* Recordset() const { return m_recordset.get(); }
    // Adopts a record set opened by the caller, in place of the current one.
    void SetRecordset(std::unique_ptr<db::Recordset> recordset);

    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    // Finds through the record set (criteria as Recordset::FindFirst takes
    // them); NoMatch() tells whether nothing matched (the record stays).
    void FindFirst(const QString& criteria);
    void FindNext(const QString& criteria);
    void FindPrevious(const QString& criteria);
    void FindLast(const QString& criteria);
    bool NoMatch() const;
    void GoToBookmark(const QByteArray& bookmark);
    void AddNew();
    // The record set's update, raised through the control (action 6).
    void Update();
    void Delete();
    void CancelUpdate();
    // Validate (10), store or drop, close the record set.
    void Close();
    // The form's unload: as Close() with action 11; failures are reported
    // through Error (and the standard message), never thrown.
    void CloseForUnload();

    // Writes the bound controls into the record and stores it, without a
    // validate event.
    void UpdateRecord();
    // Shows the current record in the bound controls again (undo), without
    // a validate event.
    void UpdateControls();
    // The same for the bound controls inside within only (a part of the
    // window built after the record was shown); the others keep what they
    // hold, edits included.
    void UpdateControls(const QWidget* within);
    // True when a bound control was changed on screen.
    bool HasChanges() const;

    QString Caption() const;
    void SetCaption(const QString& caption);
    QColor BackColor() const;
    void SetBackColor(const QColor& colour);

    // Bound controls register themselves through BoundControl::SetDataSource.
    QList<BoundControl*> BoundControls() const;
    void Attach(BoundControl* control);
    void Detach(BoundControl* control);

    // The navigation bar's buttons ("First", "Previous", "Next", "Last").
    QToolButton* NavigationButton(int action) const;

    // Used by a bound grid: makes the row current (bookmark action) unless
    // it already is, then puts one value into the record's edit buffer.
    void EditField(const QByteArray& bookmark, const QString& field, const QVariant& value);
    // Begins a new record from the grid's new-record row.
    void EditNewRecordField(const QString& field, const QVariant& value);

signals:
    void Validate(int& action, bool& save);
    void Reposition();
    void Error(int number, const QString& text, bool& showDefault);
    // A new record set (Refresh, SetRecordset, Close).
    void RecordsetChanged();
    // A record was stored; wasNew for an added one.
    void RecordStored(const QByteArray& bookmark, bool wasNew);
    void RecordDeleted(const QByteArray& bookmark);

private:
    bool RaiseValidate(int action);   // false: the handler cancelled
    void StoreBoundValues();
    void Navigate(int action, const std::function<void()>& move);
    void AfterMove();
    bool HasCurrentRecord() const;
    QByteArray CurrentBookmark() const;
    void CloseWith(int action);
    void OnButton(int action);
    void ReportError(int number, const QString& text);
    void CheckWritable() const;

    QString m_databaseName;
    std::shared_ptr<db::Database> m_database;
    QString m_recordSource;
    db::RecordsetType m_type = db::RecordsetType::Dynaset;
    bool m_readOnly = false;
    std::unique_ptr<db::Recordset> m_recordset;
    QList<QPointer<QWidget>> m_bound;
    QLabel* m_caption;
    QToolButton* m_buttons[4];
};

} // namespace ui
