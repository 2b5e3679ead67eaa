#pragma once

#include "weblib/Export.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ovwlb {

// The posted form of one page request, as the host hands it to the library.
//
// Fields keep their posting order. Names compare without regard to letter
// case; a name posted more than once gives its values joined by ", " (so
// "itemid" and "ItemId" on one page are one field). Names() lists each
// name once, in the spelling and at the place of its first posting.
// Owned by the host for the length of one command; not thread-safe.
class OVWLB_EXPORT RequestObject {
public:
    void Add(const QString& name, const QString& value);
    // Replaces every value of the name by value (at the name's first place,
    // or at the end when it was not posted).
    void Set(const QString& name, const QString& value);
    void Remove(const QString& name);

    bool Has(const QString& name) const;
    // The field's value; empty text when it was not posted.
    QString Form(const QString& name) const;
    QStringList Names() const;
    int Count() const { return static_cast<int>(m_fields.size()); }

private:
    struct Field {
        QString name;
        QStringList values;
    };
    const Field* find(const QString& name) const;
    Field* find(const QString& name);
    std::vector<Field> m_fields;
};

// A parameter of RunCommand: a text, or the host's request object.
class OVWLB_EXPORT CommandParam {
public:
    CommandParam() = default;
    CommandParam(const QString& text) : m_text(text) {}
    CommandParam(const char* text) : m_text(QString::fromUtf8(text)) {}
    CommandParam(const RequestObject* request) : m_request(request) {}

    bool IsRequest() const { return m_request != nullptr; }
    const RequestObject* Request() const { return m_request; }
    // The text; a request object reads as empty text.
    QString Text() const { return m_text; }
    void SetText(const QString& text)
    {
        m_text = text;
        m_request = nullptr;
    }

private:
    QString m_text;
    const RequestObject* m_request = nullptr;
};

} // namespace ovwlb
