// GMime (and glib) first: Qt's keyword macros must not reach glib's headers.
#include <gmime/gmime.h>

#include "mail/Mime.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTextDocumentFragment>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <mutex>

namespace mail {

namespace {

// GMime must be initialised before any other GMime call, so buildMessage and parseMessage both
// begin here; call_once makes later and concurrent callers wait for the one initialisation.
void ensureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Drops one GObject reference. GMime objects are counted, so what a GPtr releases may live on
// inside the message or multipart that took its own reference.
struct GObjectUnref {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Owns the format options for one write. The member initialiser allocates them before the
// constructor body sets the newline format, and copying is off because two owners would free the
// same options twice.
struct FormatOptions {
    GMimeFormatOptions* options = g_mime_format_options_new();
    FormatOptions() { g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS); }
    ~FormatOptions() { g_mime_format_options_free(options); }
    FormatOptions(const FormatOptions&) = delete;
    FormatOptions& operator=(const FormatOptions&) = delete;
};

// Brings CR LF, lone CR and lone LF to CR LF in one pass: "a\nb\r\nc\rd" becomes
// "a\r\nb\r\nc\r\nd". Working on UTF-8 bytes is sound because neither byte occurs inside a
// multi-byte character.
QByteArray toCrLfBytes(const QString& text)
{
    QByteArray out;
    const QByteArray in = text.toUtf8();
    out.reserve(in.size() + in.size() / 20 + 2);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\r') {
            out += "\r\n";
            // The LF of a pair is stepped over here, or it would give a second line break.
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

// Only pairs are replaced and a lone CR would stay, so buildMessage passes its text through
// toCrLfBytes first.
QByteArray toLf(const QByteArray& crlf)
{
    QByteArray out = crlf;
    out.replace("\r\n", "\n");
    return out;
}

// GMime returns null for a header or name that is absent; it becomes a null QString here.
QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Keeps the sender's own offset instead of turning the time into local time. GLib gives the offset
// in microseconds: +02:00 is 7200000000, divided by 1000000 gives the 7200 seconds QTimeZone
// takes. A message without a date gives an invalid QDateTime. The GDateTime stays owned by the
// message.
QDateTime fromGDateTime(GDateTime* dt)
{
    if (!dt)
        return {};
    const qint64 secs = g_date_time_to_unix(dt);
    const int offset = int(g_date_time_get_utc_offset(dt) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(offset));
}

// Writing the wrapper to a stream undoes the transfer encoding (base64, quoted-printable), so the
// result is the decoded content. It is copied because the byte array belongs to the memory stream,
// which ends with this function.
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
    // Covers bytes 0x80 to 0x9F only; outside that block the byte value already is the code point.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Byte 0x93 takes high[0x13], U+201C, while 0xE9 lies outside the block and becomes
        // U+00E9. The cast above matters where char is signed, since such bytes would otherwise be
        // negative and miss the range.
        out.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

// Names whose text can be read as UTF-8: ASCII is a subset of it, and a missing label is tried as
// UTF-8 first. The comparison is exact, so the name must come trimmed and in lower case, as
// decodeText gives it.
bool isUtf8Name(const QByteArray& cs)
{
    return cs.isEmpty() || cs == "utf-8" || cs == "utf8" || cs == "us-ascii" || cs == "ascii"
        || cs == "ansi_x3.4-1968" || cs == "iso646-us";
}

// The charset that text under a label really is in. Mailers write labels
// that name a subset of what they send (GBK text labelled gb2312, Windows
// quotes labelled Latin-1, the Microsoft extensions of Shift_JIS) or names
// iconv does not know (ks_c_5601-1987, iso-8859-8-i); the label is read as
// browsers read it.
QByteArray charsetInUse(const QByteArray& label)
{
    static const struct {
        const char* label;
        const char* charset;
    } aliases[] = {
        {"iso-8859-1", "windows-1252"},   {"iso8859-1", "windows-1252"},   {"latin1", "windows-1252"},
        {"iso_8859-1", "windows-1252"},   {"l1", "windows-1252"},          {"cp819", "windows-1252"},
        {"iso-8859-9", "windows-1254"},   {"latin5", "windows-1254"},      {"iso-8859-11", "windows-874"},
        {"tis-620", "windows-874"},       {"gb2312", "gb18030"},           {"gbk", "gb18030"},
        {"x-gbk", "gb18030"},             {"euc-cn", "gb18030"},           {"cp936", "gb18030"},
        {"chinese", "gb18030"},           {"csgb2312", "gb18030"},         {"shift_jis", "cp932"},
        {"shift-jis", "cp932"},           {"x-sjis", "cp932"},             {"sjis", "cp932"},
        {"ms_kanji", "cp932"},            {"csshiftjis", "cp932"},         {"windows-31j", "cp932"},
        {"ks_c_5601-1987", "cp949"},      {"ks_c_5601-1989", "cp949"},     {"ks_c_5601", "cp949"},
        {"ksc5601", "cp949"},             {"ksc_5601", "cp949"},           {"euc-kr", "cp949"},
        {"korean", "cp949"},              {"iso-8859-8-i", "iso-8859-8"},  {"iso-8859-8-e", "iso-8859-8"},
        {"iso-8859-6-i", "iso-8859-6"},   {"iso-8859-6-e", "iso-8859-6"},  {"big5", "big5-hkscs"},
        {"x-x-big5", "big5-hkscs"},       {"unicode-1-1-utf-7", "utf-7"},  {"x-unicode20utf7", "utf-7"},
        {"ucs-2", "utf-16"},              {"iso-10646-ucs-2", "utf-16"},   {"unicode", "utf-16"},
        {"csunicode", "utf-16"},          {"x-mac-roman", "macintosh"},    {"mac", "macintosh"},
    };
    // An exact match on the lower-case label: "gb2312" gives "gb18030". A label that is not
    // listed, such as "koi8-r", goes on to iconv unchanged.
    for (const auto& a : aliases) {
        if (label == a.label)
            return a.charset;
    }
    return label;
}

// Converts with iconv, keeping what decodes: a byte that is no character
// of the charset gives U+FFFD and the rest goes on. False when iconv does
// not know the charset.
bool convertLeniently(const QByteArray& bytes, const QByteArray& charset, QString& out)
{
    // The target charset comes first in this call, the source second.
    GIConv cd = g_iconv_open("UTF-8", charset.constData());
    if (cd == reinterpret_cast<GIConv>(-1))
        return false;
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2 + 16);
    char buffer[4096];
    gchar* in = const_cast<gchar*>(bytes.constData());
    gsize inLeft = gsize(bytes.size());
    while (inLeft > 0) {
        gchar* outPtr = buffer;
        gsize outLeft = sizeof buffer;
        const gsize done = g_iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Appended before the result is looked at, because iconv also delivers what it converted
        // ahead of an error or a full buffer.
        utf8.append(buffer, qsizetype(outPtr - buffer));
        if (done != gsize(-1))
            break;
        // The buffer was full: in and inLeft already stand behind what was converted, so the next
        // round goes on from there with an empty buffer.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (cut off at the end): one byte given up.
        utf8.append("\xEF\xBF\xBD");
        // Without this step the next round would stop at the same byte again and the loop would
        // not end. A bad byte between "a" and "b" gives "a", U+FFFD, "b".
        ++in;
        --inLeft;
        // Puts the converter back into its initial state, so that what follows the bad byte is not
        // read in a half-finished shift state.
        g_iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // The shift state's end (UTF-7, ISO-2022).
    gchar* outPtr = buffer;
    gsize outLeft = sizeof buffer;
    // With no input but an output buffer, iconv writes what it still holds back; leaving this out
    // could lose the last characters of a stateful charset.
    g_iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    utf8.append(buffer, qsizetype(outPtr - buffer));
    g_iconv_close(cd);
    out = QString::fromUtf8(utf8);
    return true;
}

// Text of a part in its charset. A charset that is missing, unknown or
// plainly wrong (Latin-1 bytes declared UTF-8) falls back to Windows-1252;
// NUL characters are dropped after decoding (in UTF-16 they are half of
// every letter), so that they cut nothing.
QString decodeText(const QByteArray& bytes, const char* charset)
{
    // A null charset becomes the empty name, which isUtf8Name accepts, so unlabelled text takes
    // the UTF-8 road below.
    const QByteArray cs = charsetInUse(QByteArray(charset ? charset : "").trimmed().toLower());
    QString out;
    if (isUtf8Name(cs) || cs == "unknown-8bit" || cs == "x-unknown") {
        // The text is judged as a whole: one invalid sequence sends all of it to Windows-1252. The
        // bytes "caf" and 0xE9 are not UTF-8 and read as "café", while "caf", 0xC3, 0xA9 is valid
        // and gives the same word.
        out = g_utf8_validate_len(bytes.constData(), gsize(bytes.size()), nullptr) ? QString::fromUtf8(bytes)
                                                                                    : fromWindows1252(bytes);
    } else if (cs == "windows-1252") {
        // Labels such as iso-8859-1 and latin1 arrive here too, since charsetInUse has already
        // renamed them.
        out = fromWindows1252(bytes);
    } else if (!convertLeniently(bytes, cs, out)) {
        // Reached only when iconv cannot open the charset; bytes that are wrong in a known charset
        // were replaced one by one instead. The text is then treated as if it had no label.
        out = g_utf8_validate_len(bytes.constData(), gsize(bytes.size()), nullptr) ? QString::fromUtf8(bytes)
                                                                                    : fromWindows1252(bytes);
    }
    out.remove(QChar(0));
    return out;
}

// Qt reads the markup into a document and gives back its plain text, so tags go and entities
// become characters.
QString htmlToText(const QString& html)
{
    QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    // An image stands in the text as the object character; a reader sees
    // nothing there.
    text.remove(QChar(0xFFFC));
    return text;
}

// text/enriched as a reader sees it: the formatting commands gone, "<<" a
// "<", a single line break a blank and n breaks n - 1.
QString enrichedToText(const QString& enriched)
{
    QString out;
    out.reserve(enriched.size());
    // Text between <param> and </param> is an argument of a command and is not shown. The depth is
    // counted so that a nested pair does not end the outer one early.
    int paramDepth = 0;
    for (qsizetype i = 0; i < enriched.size(); ++i) {
        const QChar c = enriched[i];
        if (c == QLatin1Char('<')) {
            // Tested before the search for ">", or the second "<" would be taken as the start of a
            // command. Inside a param the pair is skipped without output.
            if (i + 1 < enriched.size() && enriched[i + 1] == QLatin1Char('<')) {
                if (paramDepth == 0)
                    out += QLatin1Char('<');
                ++i;
                continue;
            }
            // A "<" that is never closed ends the text here; what follows it is not output.
            const qsizetype close = enriched.indexOf(QLatin1Char('>'), i);
            if (close < 0)
                break;
            const QString command = enriched.mid(i + 1, close - i - 1).trimmed().toLower();
            if (command == QLatin1String("param"))
                ++paramDepth;
            else if (command == QLatin1String("/param") && paramDepth > 0)
                --paramDepth;
            // The loop's own increment then steps past the ">".
            i = close;
            continue;
        }
        if (paramDepth > 0)
            continue;
        if (c == QLatin1Char('\r'))
            continue;
        if (c == QLatin1Char('\n')) {
            qsizetype run = 0;
            // Takes the whole run of breaks at once and counts only the LFs: "a\r\n\r\nb" has a
            // run of 2 and becomes "a\nb", while "a\r\nb" has a run of 1 and becomes "a b".
            while (i < enriched.size() && (enriched[i] == QLatin1Char('\n') || enriched[i] == QLatin1Char('\r'))) {
                run += enriched[i] == QLatin1Char('\n');
                ++i;
            }
            // The run stopped on the first character after it; one step back makes up for the
            // loop's increment, which would skip that character.
            --i;
            if (run == 1)
                out += QLatin1Char(' ');
            else
                out += QString(run - 1, QLatin1Char('\n'));
            continue;
        }
        out += c;
    }
    return out;
}

// True for empty text as well. A no-break space counts as space, so an HTML part made up of those
// alone is blank too.
bool isBlank(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Looks through a message for the text a person wrote, whatever its shape:
// the first text/plain part that holds something, else the first HTML
// part's text, else the first other text part (text/enriched and kinds
// this reader does not know are plain text to it), else a blank text part,
// else what stands before the first boundary.
struct BodyFinder {
    // Not owned, and must be set before walk(). The walk only appends to its attachments; the text
    // stays in the slots below until text() chooses.
    IncomingMessage* out = nullptr;
    bool attachmentData = true;
    // Each slot keeps the first text of its kind in walking order; a later one of the same kind
    // does not replace it.
    std::optional<QString> plain;
    std::optional<QString> html;
    std::optional<QString> otherText;
    std::optional<QString> blank;
    std::optional<QString> prologue;

    // Goes depth first in the order of the parts, filling the slots and the attachment list. The
    // depth limit bounds the recursion for messages nested without end: the root is depth 0 and
    // objects deeper than 32 are ignored.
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
            // The children have been walked by now, so an inner multipart's prologue is taken
            // before that of the multipart around it. A prologue of blanks alone is passed over.
            if (!prologue && pre && *pre && QByteArray(pre).trimmed().size() > 0)
                prologue = decodeText(QByteArray(pre), nullptr);
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            // A forwarded message or a digest entry: its own text.
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            // The disposition is not looked at for a forwarded message: even one marked as an
            // attachment is opened, its text competes for the same slots and its files join the
            // same list.
            if (inner)
                walk(g_mime_message_get_mime_part(inner), depth + 1);
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        GMimePart* part = GMIME_PART(object);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        // A part without a content type is taken as text/plain, the MIME default.
        const QByteArray media = QByteArray(type ? g_mime_content_type_get_media_type(type) : "text").toLower();
        const QByteArray sub = QByteArray(type ? g_mime_content_type_get_media_subtype(type) : "plain").toLower();
        const char* disposition = g_mime_object_get_disposition(object);
        const bool attached = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
        // "Content-Type: text" without a subtype: GMime calls it
        // application/octet-stream, the sender meant plain text.
        const QByteArray declared = QByteArray(g_mime_object_get_header(object, "Content-Type")).trimmed().toLower();
        const bool bareText = declared == "text" || declared.startsWith("text;");
        const bool isPlain = (media == "text" && (sub.isEmpty() || sub == "plain" || sub == "*")) || bareText;
        const bool isHtml = media == "text" && sub == "html";
        const bool isOtherText = media == "text" && !isPlain && !isHtml;
        const char* charset = type ? g_mime_content_type_get_parameter(type, "charset") : nullptr;
        // The name decides only for the other text kinds and for non-text: an unnamed
        // text/calendar part can be the body, a text/csv part with a file name is listed as an
        // attachment, and a named text/plain part that is not marked as an attachment is still
        // body text.
        const bool named = g_mime_part_get_filename(part) != nullptr;
        if (!attached && (isPlain || isHtml || (isOtherText && !named))) {
            QString text = decodeText(partContent(part), charset);
            if (isHtml)
                text = htmlToText(text);
            else if (sub == "enriched" || sub == "richtext")
                text = enrichedToText(text);
            // Blankness is tested first, so that an empty plain part does not hide the HTML. With
            // a plain part of "\r\n" and an HTML part saying "Hello", the first goes to blank, the
            // second to html, and text() returns "Hello".
            std::optional<QString>& slot = isBlank(text) ? blank : isPlain ? plain : isHtml ? html : otherText;
            if (!slot)
                slot = std::move(text);
            return;
        }
        // An inline part without a name, such as an unnamed picture, is neither text nor listed.
        if (!attached && !named)
            return;
        Attachment a;
        a.fileName = fromUtf8(g_mime_part_get_filename(part));
        // GMime allocates this string for the caller, hence the g_free below; fromUtf8 has made
        // its own copy by then.
        char* mimeType = type ? g_mime_content_type_get_mime_type(type) : nullptr;
        a.mimeType = fromUtf8(mimeType);
        g_free(mimeType);
        if (attachmentData)
            a.data = partContent(part);
        out->attachments.append(a);
    }

    QString text() const
    {
        // The order of this list is the order of preference; the slots are only compared here,
        // after the whole message was walked.
        for (const std::optional<QString>* found : {&plain, &html, &otherText, &blank, &prologue}) {
            if (*found)
                return **found;
        }
        return {};
    }
};

// A null name writes the bare address. The temporary UTF-8 strings live until the call ends, and
// GMime keeps its own copies.
void addMailbox(GMimeMessage* message, GMimeAddressType type, const QString& name, const QString& address)
{
    g_mime_message_add_mailbox(message, type, name.isEmpty() ? nullptr : name.toUtf8().constData(),
                               address.toUtf8().constData());
}

// The last "@" counts, because a quoted local part may contain one. Without any "@" the Message-ID
// still needs a right-hand side, hence localhost.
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

// Steps in order: sender, recipients, subject, date, id, extra headers, body, attachments, then
// one write into memory. A failure leaves wire empty, but messageId may have been filled already.
Status buildMessage(const OutgoingMessage& message, const Address& from, QByteArray& wire, QString* messageId)
{
    ensureGMime();
    wire.clear();
    if (from.address.trimmed().isEmpty())
        return Status::failure(err::NotConfigured, QStringLiteral("No sender address is set for the mail system."));

    GPtr<GMimeMessage> msg(g_mime_message_new(TRUE));
    addMailbox(msg.get(), GMIME_ADDRESS_TYPE_FROM, from.name, from.address.trimmed());
    for (const Recipient& r : message.recipients) {
        // Checked before the Bcc test, so a hidden recipient without an address fails the message
        // too.
        if (r.address.trimmed().isEmpty())
            return Status::failure(err::UnknownRecipient,
                                   QStringLiteral("The recipient \"%1\" has no address.").arg(r.name));
        // Hidden recipients reach the transport through envelopeRecipients alone.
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
        // Ids are held without angle brackets, given or generated; GMime puts them on in the
        // header.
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
    // Setting replaces a header of the same name instead of adding a second one, so an entry here
    // overrides what was set above.
    for (const auto& [name, value] : message.headers)
        g_mime_object_set_header(GMIME_OBJECT(msg.get()), name.constData(), value.constData(), nullptr);

    // The body: LF inside, CR LF on the wire (the DOS newline format below).
    GPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(text.get(), toLf(toCrLfBytes(message.noteText)).constData());
    // The best encoding is found by looking at the content, so this must come after the text is
    // set. The 7-bit constraint has non-ASCII text encoded, so it passes relays that carry no
    // 8-bit data.
    g_mime_part_set_content_encoding(
        GMIME_PART(text.get()),
        g_mime_part_get_best_content_encoding(GMIME_PART(text.get()), GMIME_ENCODING_CONSTRAINT_7BIT));

    if (message.attachments.isEmpty()) {
        // The message takes its own reference, and the GPtr gives up only ours.
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(text.get()));
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        QMimeDatabase types;
        for (const QString& path : message.attachments) {
            QFile file(path);
            // A directory can exist and still be no attachment, hence isFile. One unreadable file
            // fails the whole message, so nothing is sent with a part missing.
            if (path.trimmed().isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
                return Status::failure(err::AttachmentNotFound,
                                       QStringLiteral("The attachment %1 cannot be read.").arg(path));
            const QByteArray data = file.readAll();
            // Goes by the file name's extension alone; an unknown one gives
            // application/octet-stream.
            const QString mime = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
            const QStringList typeParts = mime.split(QLatin1Char('/'));
            GPtr<GMimePart> part(g_mime_part_new_with_type(
                typeParts.value(0, QStringLiteral("application")).toUtf8().constData(),
                typeParts.value(1, QStringLiteral("octet-stream")).toUtf8().constData()));
            // Only the last path component is sent, so the receiver does not see the local
            // folders.
            g_mime_part_set_filename(part.get(), QFileInfo(path).fileName().toUtf8().constData());
            GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size())));
            // DEFAULT says that the stream holds plain bytes, not encoded ones. The base64 set
            // below is applied when the message is written.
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

// A message that cannot be parsed leaves out untouched; after that point each field filled here is
// replaced, so out may be reused from one message to the next.
Status parseMessage(const QByteArray& wire, IncomingMessage& out, bool attachmentData)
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
        // Only the first From address counts. A group has a name but no address of its own, and
        // then originatorAddress stays empty.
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
    // The top-level headers in their order, with repeated names such as Received kept as separate
    // entries.
    for (int i = 0; i < count; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(headers, i);
        const char* value = g_mime_header_get_value(h);
        out.headers.append({QByteArray(g_mime_header_get_name(h)), QByteArray(value ? value : "").trimmed()});
    }

    out.noteText.clear();
    // Cleared before the walk because BodyFinder appends; a reused out would keep the last
    // message's attachments.
    out.attachments.clear();
    BodyFinder finder;
    finder.out = &out;
    finder.attachmentData = attachmentData;
    finder.walk(g_mime_message_get_mime_part(msg.get()), 0);
    out.noteText = toCrLf(finder.text());
    return Status::success();
}

} // namespace mail
