#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace db {
class Database;
}

// The rows of Object_Links and the document object kept in their Object
// column, without a window. A record (kind "Requests", "Items", "Orders" or
// "Requisitions" and its key as text) owns the first row with those two
// values; rows are never deleted, Cut empties Object. Values are always
// bound. Calls throw db::Error; frmOLE ignores failures as its container
// did. Single-threaded.
namespace orvane {

// A document held for a record: its content (embedded), its file name and
// MIME type, and the file it came from. A linked object keeps no content of
// its own: it is the file at sourcePath.
struct LinkedObject {
    QString fileName;
    QString mimeType;
    QByteArray content;
    QString sourcePath;
    bool linked = false;

    bool IsEmpty() const { return fileName.isEmpty() && content.isEmpty() && sourcePath.isEmpty(); }
    // What the window's caption names: the type's description
    // ("PDF document"), "Linked " before it for a link.
    QString ClassName() const;
};

// The stored form of the Object column: a short header line, a JSON line
// with name, type, source and link flag, then the content bytes.
QByteArray EncodeObject(const LinkedObject& object);
// nullopt for anything not written by EncodeObject.
std::optional<LinkedObject> DecodeObject(const QByteArray& stored);

// A file's object: embedded (content read now) or linked. nullopt when the
// file cannot be read.
std::optional<LinkedObject> ObjectFromFile(const QString& path, bool link);

// Finds the record's row or adds it; true when it existed.
bool FindOrAddObjectLink(db::Database& database, const QString& kind, const QString& key);
// The record's object (empty when the row or its Object is empty).
LinkedObject ReadObjectLink(db::Database& database, const QString& kind, const QString& key);
// Writes the record's object into its row (an empty object writes Null).
void WriteObjectLink(db::Database& database, const QString& kind, const QString& key, const LinkedObject& object);

} // namespace orvane
