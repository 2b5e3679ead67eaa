#pragma once

#include "Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {

enum class EditMode { None = 0, InProgress = 1, Add = 2 };

// A record set in one of Jet's three kinds:
// - Table: opened on a table name; Index and Seek; rows in index order.
// - Dynaset: a table name or a SELECT; a key set read at open, rows fetched
//   in pages as they are visited; updatable when it reads one table.
// - Snapshot: read-only.
//
// Values come as QVariant: a null QVariant is Null; Boolean columns read
// as qint64 -1 / 0 (Jet's True/False); Date columns as QDateTime; Text and
// Memo as QString; numbers as qint64 or double; binaries as QByteArray.
// Value() of a text kind (Text()) gives Jet's text form.
//
// Owned by the caller; holds the Database alive. Not thread-safe.
class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    RecordsetType Type() const;
    QString Source() const;
    bool Updatable() const;

    bool AtBOF() const;
    bool AtEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);

    int RecordCount() const;
    int AbsolutePosition() const;   // -1 when there is no current record
    void SetAbsolutePosition(int position);
    QByteArray Bookmark() const;    // err::NoCurrentRecord without a current row
    void SetBookmark(const QByteArray& bookmark);
    std::unique_ptr<Recordset> Clone() const;

    int FieldCount() const;
    QString FieldName(int position) const;
    FieldType FieldTypeAt(int position) const;
    int FieldSize(int position) const;
    int FieldIndex(const QString& name) const;  // -1 when absent

    // Current record (or the copy buffer during AddNew/Edit).
    // Unknown names and positions throw err::FieldNotFound.
    QVariant Value(int position) const;
    QVariant Value(const QString& name) const;
    QString Text(int position) const;           // Jet's text form, "" for Null
    QString Text(const QString& name) const;
    void SetValue(int position, const QVariant& value);
    void SetValue(const QString& name, const QVariant& value);

    void AddNew();
    void Edit();      // err::ChangedByAnotherUser at Update if the row changed meanwhile
    void Update();
    void CancelUpdate();
    void Delete();
    db::EditMode EditMode() const;
    QByteArray LastModified() const;

    void Requery();
    void Close();
    bool IsOpen() const;

    // Table-type only.
    void SetIndex(const QString& indexName);     // err::InvalidIndex
    QString Index() const;
    // The current index's fields in order, "-" before a descending one.
    QStringList IndexFields() const;
    // op is "=", ">=", ">", "<=" or "<"; one key value per index field
    // (fewer matches on a prefix).
    void Seek(const QString& op, const QVariantList& keys);
    void Seek(const QString& op, const QVariant& key);

    // Dynaset and snapshot: Jet criteria text such as "RequestNo=42" or
    // "[UserName] Like 'Sm*'".
    void FindFirst(const QString& criteria);
    void FindNext(const QString& criteria);
    void FindPrevious(const QString& criteria);
    void FindLast(const QString& criteria);

    bool NoMatch() const;

private:
    Recordset();
    void Open(std::shared_ptr<Database> db, const QString& source, RecordsetType type, const QVariantList& params);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    friend class Database;
};

} // namespace db
