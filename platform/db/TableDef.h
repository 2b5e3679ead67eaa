#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {

// Jet's field type codes (DAO's dbBoolean .. dbMemo).
enum class FieldType : int {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Binary = 9,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // characters for Text (default 50), bytes otherwise
    bool required = false;
    bool allowZeroLength = true;  // Text and Memo only
    bool autoIncrement = false;   // Jet's AutoNumber (a Long)
    QVariant defaultValue;        // null: none
};

struct IndexDef {
    QString name;                 // "PrimaryKey", "User Name", ...
    bool primary = false;
    bool unique = false;
    QStringList fields;           // a field prefixed "-" sorts descending
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields; // in column order
    std::vector<IndexDef> indexes;

    // Position of a field by name (letter case ignored), -1 when absent.
    int fieldIndex(const QString& fieldName) const;
    const FieldDef* field(const QString& fieldName) const;
    const IndexDef* index(const QString& indexName) const;
    const IndexDef* primaryKey() const;
};

} // namespace db
