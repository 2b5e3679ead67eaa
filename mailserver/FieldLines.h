#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace orvane {

// The two grammars of "name: value" lines in the body of a mail. Both are
// pure: they say what to write, the server's handlers decide whether the
// named column may be written and do the writing.

// One write that a body asks for.
struct FieldWrite {
    enum class Kind {
        Set,     // column := value
        Append,  // column := its current value followed by value
    };
    Kind kind = Kind::Set;
    QString column;  // as written in the mail
    QString value;

    bool operator==(const FieldWrite& other) const = default;
};

// Request field lines. A line is "name:value"; the name counts only when
// isColumn says it names a column, and text before a colon that names no
// column stays in the value without its colon. Lines without a name are
// continuation lines appended, line end included, to the column written
// last. A value loses its final line end unless the name is written exactly
// "Description", "Notes", "AllocateNotes" or "ScheduleNotes".
std::vector<FieldWrite> ParseRequestFields(const QString& text,
                                           const std::function<bool(const QString&)>& isColumn);

// Activity field lines: the text before any colon is the name (unchecked),
// carriage returns are dropped, every line feed ends the value and a line
// without a colon is dropped.
struct ActivityFields {
    std::vector<FieldWrite> writes;  // all of kind Set
    // The last line had no colon and no final line feed: the whole text
    // then goes into Description (see ApplyActivityFields).
    bool trailingText = false;
};
ActivityFields ParseActivityFields(const QString& text);

// The request a "RequestNo:" line names, and the text after that line.
struct RequestNumberLine {
    enum class Result {
        Ok,
        EmptyBody,    // nothing in the body
        NoKeyword,    // no "RequestNo:" anywhere
        NoNumber,     // the text after it does not begin with a number other than 0
    };
    Result result = Result::EmptyBody;
    int number = 0;
    QString fieldText;  // body after the number and its two-character line end
};
RequestNumberLine ReadRequestNumber(const QString& body);

// The number a text begins with, read the way Basic's Val reads it: blanks
// skipped, an optional sign, digits, a fraction and an exponent; reading
// stops at the first character that cannot belong to a number. The value is
// rounded to the nearest whole number (halves to even); a text without a
// leading number, or one outside 32 bits, gives 0.
int LeadingWholeNumber(const QString& text);

} // namespace orvane
