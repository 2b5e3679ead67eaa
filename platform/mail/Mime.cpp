// GMime (and glib) first: Qt's keyword macros must not reach glib's headers.
#include <gmime/gmime.h>

#include "mail/Mime.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTextDocumentFragment>
#include <QTimeZone>
#include <memory>
#include <mutex>

namespace mail {

namespace {

void ensureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct GObjectUnref {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct FormatOptions {
    GMimeFormatOptions* options = g_mime_format_options_new();
    FormatOptions() { g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS); }
    ~FormatOptions() { g_mime_format_options_free(options); }
    FormatOptions(const FormatOptions&) = delete;
    FormatOptions& operator=(const FormatOptions&) = delete;
};

QByteArray toCrLfBytes(const QString& text)
{
    QByteArray out;
    const QByteArray in = text.toUtf8();
    out.reserve(in.size() + in.size() / 20 + 2);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

QString toCrLf(const QString& text)
{
    return QString::fromUtf8(toCrLfBytes(text));
}

QByteArray toLf(const QByteArray& crlf)
{
    QByteArray out = crlf;
    out.replace("\r\n", "\n");
    return out;
}

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QDateTime fromGDateTime(GDateTime* dt)
{
    if (!dt)
        return {};
    const qint64 secs = g_date_time_to_unix(dt);
    const int offset = int(g_date_time_get_utc_offset(dt) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(offset));
}

QByteArray partContent(GMimePart* part)
{
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return {};
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(wrapper, out.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// Windows-1252, the reading of 8-bit text that says nothing true about its
// charset: every byte gives a letter, none is lost.
QString fromWindows1252(const QByteArray& bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

bool isUtf8Name(const QByteArray& cs)
{
    return cs.isEmpty() || cs == "utf-8" || cs == "utf8" || cs == "us-ascii" || cs == "ascii"
        || cs == "ansi_x3.4-1968" || cs == "iso646-us";
}

// Text of a part in its charset. A charset that is missing, unknown or
// plainly wrong (Latin-1 bytes declared UTF-8) falls back to Windows-1252;
// NUL bytes are dropped so that they cut nothing.
QString decodeText(QByteArray bytes, const char* charset)
{
    bytes.replace('\0', QByteArray());
    const QByteArray cs = QByteArray(charset ? charset : "").trimmed().toLower();
    if (isUtf8Name(cs) || cs == "unknown-8bit" || cs == "x-unknown") {
        if (g_utf8_validate(bytes.constData(), bytes.size(), nullptr))
            return QString::fromUtf8(bytes);
        return fromWindows1252(bytes);
    }
    gsize written = 0;
    GError* error = nullptr;
    gchar* converted = g_convert(bytes.constData(), bytes.size(), "UTF-8", cs.constData(), nullptr, &written, &error);
    if (!converted) {
        g_clear_error(&error);
        if (g_utf8_validate(bytes.constData(), bytes.size(), nullptr))
            return QString::fromUtf8(bytes);
        return fromWindows1252(bytes);
    }
    QString out = QString::fromUtf8(converted, qsizetype(written));
    g_free(converted);
    out.remove(QChar(0));
    return out;
}

QString htmlToText(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

// Looks through a message for the text a person wrote, whatever its shape.
struct BodyFinder {
    IncomingMessage* out = nullptr;
    bool havePlain = false;
    QString plain;
    bool haveHtml = false;
    QString html;
    bool havePrologue = false;
    QString prologue;

    void walk(GMimeObject* object, int depth)
    {
        if (!object || depth > 32)
            return;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multi = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multi);
            for (int i = 0; i < count; ++i)
                walk(g_mime_multipart_get_part(multi, i), depth + 1);
            // Boundaries that never come: the text is all before the first.
            const char* pre = g_mime_multipart_get_prologue(multi);
            if (!havePrologue && pre && *pre && QByteArray(pre).trimmed().size() > 0) {
                prologue = decodeText(QByteArray(pre), nullptr);
                havePrologue = true;
            }
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            // A forwarded message or a digest entry: its own text.
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (inner)
                walk(g_mime_message_get_mime_part(inner), depth + 1);
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        GMimePart* part = GMIME_PART(object);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        const QByteArray media = QByteArray(type ? g_mime_content_type_get_media_type(type) : "text").toLower();
        const QByteArray sub = QByteArray(type ? g_mime_content_type_get_media_subtype(type) : "plain").toLower();
        const char* disposition = g_mime_object_get_disposition(object);
        const bool attached = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
        // "Content-Type: text" without a subtype: GMime calls it
        // application/octet-stream, the sender meant plain text.
        const QByteArray declared = QByteArray(g_mime_object_get_header(object, "Content-Type")).trimmed().toLower();
        const bool bareText = declared == "text" || declared.startsWith("text;");
        const bool isText = (media == "text" && (sub.isEmpty() || sub == "plain" || sub == "*")) || bareText;
        const bool isHtml = media == "text" && sub == "html";
        if (!attached && isText && !havePlain) {
            plain = decodeText(partContent(part), type ? g_mime_content_type_get_parameter(type, "charset") : nullptr);
            havePlain = true;
            return;
        }
        if (!attached && isHtml && !haveHtml) {
            html = htmlToText(
                decodeText(partContent(part), type ? g_mime_content_type_get_parameter(type, "charset") : nullptr));
            haveHtml = true;
            return;
        }
        if (!attached && !g_mime_part_get_filename(part))
            return;
        Attachment a;
        a.fileName = fromUtf8(g_mime_part_get_filename(part));
        char* mimeType = type ? g_mime_content_type_get_mime_type(type) : nullptr;
        a.mimeType = fromUtf8(mimeType);
        g_free(mimeType);
        a.data = partContent(part);
        out->attachments.append(a);
    }

    QString text() const
    {
        if (havePlain)
            return plain;
        if (haveHtml)
            return html;
        return prologue;
    }
};

void addMailbox(GMimeMessage* message, GMimeAddressType type, const QString& name, const QString& address)
{
    g_mime_message_add_mailbox(message, type, name.isEmpty() ? nullptr : name.toUtf8().constData(),
                               address.toUtf8().constData());
}

QString domainOf(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return at >= 0 ? address.mid(at + 1) : QStringLiteral("localhost");
}

} // namespace

QStringList envelopeRecipients(const OutgoingMessage& message)
{
    QStringList out;
    for (const Recipient& r : message.recipients) {
        if (!r.address.trimmed().isEmpty() && !out.contains(r.address.trimmed(), Qt::CaseInsensitive))
            out.append(r.address.trimmed());
    }
    return out;
}

Status buildMessage(const OutgoingMessage& message, const Address& from, QByteArray& wire, QString* messageId)
{
    ensureGMime();
    wire.clear();
    if (from.address.trimmed().isEmpty())
        return Status::failure(err::NotConfigured, QStringLiteral("No sender address is set for the mail system."));

    GPtr<GMimeMessage> msg(g_mime_message_new(TRUE));
    addMailbox(msg.get(), GMIME_ADDRESS_TYPE_FROM, from.name, from.address.trimmed());
    for (const Recipient& r : message.recipients) {
        if (r.address.trimmed().isEmpty())
            return Status::failure(err::UnknownRecipient,
                                   QStringLiteral("The recipient \"%1\" has no address.").arg(r.name));
        if (r.kind == RecipientKind::Bcc)
            continue;
        addMailbox(msg.get(), r.kind == RecipientKind::Cc ? GMIME_ADDRESS_TYPE_CC : GMIME_ADDRESS_TYPE_TO,
                   r.name, r.address.trimmed());
    }
    g_mime_message_set_subject(msg.get(), message.subject.toUtf8().constData(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(msg.get(), now);
    g_date_time_unref(now);
    if (!message.messageId.trimmed().isEmpty()) {
        g_mime_message_set_message_id(msg.get(), message.messageId.trimmed().toUtf8().constData());
        if (messageId)
            *messageId = message.messageId.trimmed();
    } else {
        char* id = g_mime_utils_generate_message_id(domainOf(from.address).toUtf8().constData());
        g_mime_message_set_message_id(msg.get(), id);
        if (messageId)
            *messageId = fromUtf8(id);
        g_free(id);
    }
    for (const auto& [name, value] : message.headers)
        g_mime_object_set_header(GMIME_OBJECT(msg.get()), name.constData(), value.constData(), nullptr);

    // The body: LF inside, CR LF on the wire (the DOS newline format below).
    GPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(text.get(), toLf(toCrLfBytes(message.noteText)).constData());
    g_mime_part_set_content_encoding(
        GMIME_PART(text.get()),
        g_mime_part_get_best_content_encoding(GMIME_PART(text.get()), GMIME_ENCODING_CONSTRAINT_7BIT));

    if (message.attachments.isEmpty()) {
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(text.get()));
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        QMimeDatabase types;
        for (const QString& path : message.attachments) {
            QFile file(path);
            if (path.trimmed().isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
                return Status::failure(err::AttachmentNotFound,
                                       QStringLiteral("The attachment %1 cannot be read.").arg(path));
            const QByteArray data = file.readAll();
            const QString mime = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
            const QStringList typeParts = mime.split(QLatin1Char('/'));
            GPtr<GMimePart> part(g_mime_part_new_with_type(
                typeParts.value(0, QStringLiteral("application")).toUtf8().constData(),
                typeParts.value(1, QStringLiteral("octet-stream")).toUtf8().constData()));
            g_mime_part_set_filename(part.get(), QFileInfo(path).fileName().toUtf8().constData());
            GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size())));
            GPtr<GMimeDataWrapper> content(
                g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
            g_mime_part_set_content(part.get(), content.get());
            g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
        }
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(mixed.get()));
    }

    FormatOptions format;
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(msg.get()), format.options, out.get()) < 0)
        return Status::failure(err::BadMessage, QStringLiteral("The message could not be composed."));
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    wire = QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
    return Status::success();
}

Status parseMessage(const QByteArray& wire, IncomingMessage& out)
{
    ensureGMime();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(wire.constData(), size_t(wire.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GPtr<GMimeMessage> msg(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!msg)
        return Status::failure(err::BadMessage, QStringLiteral("The message cannot be read."));

    out.originatorName.clear();
    out.originatorAddress.clear();
    if (InternetAddressList* list = g_mime_message_get_from(msg.get());
        list && internet_address_list_length(list) > 0) {
        InternetAddress* ia = internet_address_list_get_address(list, 0);
        out.originatorName = fromUtf8(internet_address_get_name(ia));
        if (INTERNET_ADDRESS_IS_MAILBOX(ia))
            out.originatorAddress = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
    }
    out.subject = fromUtf8(g_mime_message_get_subject(msg.get()));
    out.messageId = fromUtf8(g_mime_message_get_message_id(msg.get()));
    out.dateSent = fromGDateTime(g_mime_message_get_date(msg.get()));

    out.headers.clear();
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(msg.get()));
    const int count = g_mime_header_list_get_count(headers);
    for (int i = 0; i < count; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(headers, i);
        const char* value = g_mime_header_get_value(h);
        out.headers.append({QByteArray(g_mime_header_get_name(h)), QByteArray(value ? value : "").trimmed()});
    }

    out.noteText.clear();
    out.attachments.clear();
    BodyFinder finder;
    finder.out = &out;
    finder.walk(g_mime_message_get_mime_part(msg.get()), 0);
    out.noteText = toCrLf(finder.text());
    return Status::success();
}

} // namespace mail
