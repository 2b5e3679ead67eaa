#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Jet's error numbers where callers test for one.
namespace err {
constexpr int PathNotFound = 76;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFound = 3024;
constexpr int CannotOpen = 3051;
constexpr int SyntaxError = 3061;       // also "too few parameters"
constexpr int SyntaxErrorInExpression = 3075;
constexpr int TableNotFound = 3078;
constexpr int UnknownName = 3070;      // a criteria names no field of the record set
constexpr int UndefinedFunction = 3085; // a function neither Jet's nor the layer's
constexpr int FieldNotFound = 3265;     // "Item not found in this collection."
constexpr int NotUpdatable = 3027;
constexpr int UpdateWithoutEdit = 3020;
constexpr int RecordDeleted = 3167;
constexpr int ChangedByAnotherUser = 3197;
constexpr int Locked = 3260;
constexpr int FieldRequired = 3314;      // "The field 'x' can't contain a Null value..."
constexpr int ZeroLengthNotAllowed = 3315;
constexpr int DataTypeMismatch = 3464;
constexpr int ValueTooBig = 3163;        // text longer than the field's size
constexpr int InvalidIndex = 3800;
constexpr int Other = 3000;
constexpr int InvalidArgument = 3001;
constexpr int TableExists = 3010;
constexpr int NoTransaction = 3034;      // commit or rollback without BeginTrans
constexpr int NullInIndex = 3058;        // a key field left Null
constexpr int FieldExists = 3191;
constexpr int NotSupported = 3251;       // e.g. Seek on a dynaset
constexpr int IndexExists = 3284;
constexpr int ObjectClosed = 3420;       // a closed record set or database
constexpr int UnrecognizedFormat = 3343; // the file is no database
}

// The database layer's one error model: every call that fails throws
// db::Error carrying Jet's number and text. The layer never shows a
// message; the window that called decides what to tell the user.
class Error : public std::runtime_error {
public:
    Error(int number, const QString& text);

    int number() const { return m_number; }
    const QString& text() const { return m_text; }
    // "text (n)." as run-time errors are shown in message boxes.
    QString message() const;
    // The column a refusal of an empty required column names (FieldRequired,
    // ZeroLengthNotAllowed: "The field 'Table.Column' can't contain ..."),
    // without its table; empty for every other error.
    QString RequiredField() const;

private:
    int m_number;
    QString m_text;
};

} // namespace db
