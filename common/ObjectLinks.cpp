/*
 * Keeps one document per record in the Object column of Object_Links and converts it to and from
 * bytes. ObjectFromFile makes a LinkedObject from a file, WriteObjectLink encodes it into the
 * record's row, and ReadObjectLink fetches and decodes it. The row functions share openRow, so
 * they agree on which row belongs to a record.
 */
#include "common/ObjectLinks.h"

#include "db/Database.h"
#include "db/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>

namespace orvane {

namespace {

// The line break belongs to the marker: DecodeObject takes the JSON line to start right after it.
// A changed marker would make values already stored undecodable.
const QByteArray kMagic = "ORVANE-OBJECT 1\n";

// Opened as a Dynaset because the callers add and edit rows through it. The values are bound in
// the order of the question marks.
std::unique_ptr<db::Recordset> openRow(db::Database& database, const QString& kind, const QString& key)
{
    return database.OpenRecordset(
        QStringLiteral("SELECT TableName, RecordKey, Object FROM Object_Links WHERE TableName = ? AND RecordKey = ?"),
        db::RecordsetType::Dynaset, {kind, key});
}

} // namespace

QString LinkedObject::ClassName() const
{
    if (IsEmpty())
        return {};
    // A type name the MIME database does not know has no comment, so the raw name is shown
    // instead, and "Document" when there is no type at all.
    QString description = QMimeDatabase().mimeTypeForName(mimeType).comment();
    if (description.isEmpty())
        description = mimeType.isEmpty() ? QStringLiteral("Document") : mimeType;
    return linked ? QStringLiteral("Linked ") + description : description;
}

QByteArray EncodeObject(const LinkedObject& object)
{
    if (object.IsEmpty())
        return {};
    QJsonObject header;
    header.insert(QStringLiteral("name"), object.fileName);
    header.insert(QStringLiteral("type"), object.mimeType);
    header.insert(QStringLiteral("source"), object.sourcePath);
    header.insert(QStringLiteral("linked"), object.linked);
    // Compact JSON has no raw line break, since one inside a string is escaped. The first break
    // after the marker thus ends the header, and the content may hold arbitrary bytes, line breaks
    // included.
    return kMagic + QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n'
        + (object.linked ? QByteArray() : object.content);
}

std::optional<LinkedObject> DecodeObject(const QByteArray& stored)
{
    if (!stored.startsWith(kMagic))
        return std::nullopt;
    const qsizetype end = stored.indexOf('\n', kMagic.size());
    if (end < 0)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.mid(kMagic.size(), end - kMagic.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject h = doc.object();
    LinkedObject o;
    o.fileName = h.value(QStringLiteral("name")).toString();
    o.mimeType = h.value(QStringLiteral("type")).toString();
    o.sourcePath = h.value(QStringLiteral("source")).toString();
    o.linked = h.value(QStringLiteral("linked")).toBool();
    // The rest of the value is the content; for a link nothing follows the header and it is empty.
    o.content = stored.mid(end + 1);
    return o;
}

std::optional<LinkedObject> ObjectFromFile(const QString& path, bool link)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    LinkedObject o;
    o.fileName = info.fileName();
    o.mimeType = QMimeDatabase().mimeTypeForFile(info).name();
    o.sourcePath = info.absoluteFilePath();
    o.linked = link;
    if (!link) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        o.content = f.readAll();
    }
    return o;
}

// False means that the row was added just now, with Object not yet set.
bool FindOrAddObjectLink(db::Database& database, const QString& kind, const QString& key)
{
    auto rs = openRow(database, kind, key);
    if (!rs->AtEOF())
        return true;
    rs->AddNew();
    rs->SetValue(QStringLiteral("TableName"), kind);
    rs->SetValue(QStringLiteral("RecordKey"), key);
    rs->Update();
    return false;
}

LinkedObject ReadObjectLink(db::Database& database, const QString& kind, const QString& key)
{
    auto rs = openRow(database, kind, key);
    if (rs->AtEOF())
        return {};
    // A Null column or bytes without the marker give the same empty object as a missing row, so
    // callers cannot tell these cases apart.
    return DecodeObject(rs->Value(QStringLiteral("Object")).toByteArray()).value_or(LinkedObject{});
}

void WriteObjectLink(db::Database& database, const QString& kind, const QString& key, const LinkedObject& object)
{
    auto rs = openRow(database, kind, key);
    if (rs->AtEOF()) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("TableName"), kind);
        rs->SetValue(QStringLiteral("RecordKey"), key);
    } else {
        rs->Edit();
    }
    // Null, not an empty byte string, marks a record without a document; the row itself remains.
    rs->SetValue(QStringLiteral("Object"), object.IsEmpty() ? QVariant() : QVariant(EncodeObject(object)));
    rs->Update();
}

} // namespace orvane
