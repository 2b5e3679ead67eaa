/*
 * Keeps the posted fields in a vector in posting order; every access by name goes through find, a
 * linear search that ignores letter case.
 */
#include "weblib/RequestObject.h"

namespace ovwlb {

const RequestObject::Field* RequestObject::find(const QString& name) const
{
    for (const Field& f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

RequestObject::Field* RequestObject::find(const QString& name)
{
    // Dropping const is sound here, since this overload runs only on a non-const object. The
    // pointer holds only until a field is added or removed.
    return const_cast<Field*>(static_cast<const RequestObject*>(this)->find(name));
}

void RequestObject::Add(const QString& name, const QString& value)
{
    if (Field* f = find(name))
        f->values.append(value);
    else
        m_fields.push_back({name, {value}});
}

void RequestObject::Set(const QString& name, const QString& value)
{
    if (Field* f = find(name))
        f->values = QStringList{value};
    else
        m_fields.push_back({name, {value}});
}

void RequestObject::Remove(const QString& name)
{
    std::erase_if(m_fields, [&](const Field& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
}

bool RequestObject::Has(const QString& name) const
{
    return find(name) != nullptr;
}

QString RequestObject::Form(const QString& name) const
{
    const Field* f = find(name);
    // Posting itemid=12 and ItemId=34 reads as "12, 34". A missing field and an empty one both
    // read as empty text; Has tells them apart.
    return f ? f->values.join(QStringLiteral(", ")) : QString();
}

QStringList RequestObject::Names() const
{
    QStringList names;
    names.reserve(Count());
    for (const Field& f : m_fields)
        names.append(f.name);
    return names;
}

} // namespace ovwlb
