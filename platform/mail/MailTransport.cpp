/*
 * Supplies the default batch and one-at-a-time calls on top of a transport's own send and
 * fetchUnread. listUnread keeps the fetched messages in m_listed, and readMessage serves from
 * there, so it finds only what the last listing brought.
 */
#include "mail/MailTransport.h"

namespace mail {

Status Transport::listUnread(QList<MessageEntry>& out)
{
    out.clear();
    m_listed.clear();
    const Status fetched = fetchUnread(m_listed);
    for (const RawMessage& m : m_listed)
        out.append({m.id, m.dateReceived});
    return fetched;
}

Status Transport::readMessage(const QString& id, qint64 maxBytes, RawMessage& out)
{
    for (qsizetype i = 0; i < m_listed.size(); ++i) {
        if (m_listed[i].id != id)
            continue;
        // The message leaves the list, so a second read of the same id gives NoSuchMessage until
        // the next listing.
        out = m_listed.takeAt(i);
        // Set before the cut: 5000 bytes with a limit of 1000 leave 1000 in wire and 5000 in size.
        out.size = out.wire.size();
        if (maxBytes >= 0 && out.wire.size() > maxBytes) {
            out.wire.truncate(maxBytes);
            out.truncated = true;
        }
        return Status::success();
    }
    return Status::failure(err::NoSuchMessage, QStringLiteral("The message %1 is not in the mailbox.").arg(id));
}

QList<Status> Transport::sendAll(const QList<Delivery>& batch)
{
    QList<Status> out;
    out.reserve(batch.size());
    for (const Delivery& d : batch)
        out.append(send(d.wire, d.envelopeFrom, d.recipients));
    return out;
}

} // namespace mail
