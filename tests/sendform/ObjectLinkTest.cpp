/*
 * Drives the frmOLE window, which keeps one document, embedded or linked, for a pair of table name
 * and record key in Object_Links. The pair goes in through two session slots, the window's
 * commands are called directly, and the outcome is read from the window and from the database row.
 * File choices and message answers come from the script and must be queued before the call that
 * asks for them. The static opener is replaced, so opening a document just records its URL.
 */
#include "MailFixture.h"

#include "common/frmOLE.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>

namespace {

using orvane::frmOLE;

class ObjectLinkTest : public MailWindowTest {
protected:
    void SetUp() override
    {
        MailWindowTest::SetUp();
        // The opener is static and so shared by all frmOLE windows. The lambda captures this test
        // object, so TearDown has to put the previous opener back before the object dies.
        m_previousOpener = frmOLE::SetOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        frmOLE::SetOpener(m_previousOpener);
        MailWindowTest::TearDown();
    }
    // Opens the window for a record as a record window does, activated.
    QPointer<frmOLE> open(const QString& kind, const QString& key)
    {
        // The window learns its record from these two slots, kind in 1 and key in 2, so they are
        // filled before it is created and loaded.
        orvane::session().DialogValues[1] = kind;
        orvane::session().DialogValues[2] = key;
        // A QPointer becomes null when the window is destroyed, so a test that still holds it does
        // not keep a dangling pointer.
        QPointer<frmOLE> w = new frmOLE;
        w->LoadForm();
        // Activation brings up the insert dialog for a record that has no row yet. Callers
        // therefore queue a file, or an empty string for a cancelled dialog, before calling
        // open().
        w->NotifyActivated();
        return w;
    }
    int rows(const QString& kind, const QString& key)
    {
        // Count(*) yields one row even when nothing matches, so the value can be read without
        // testing AtEOF first.
        auto rs = m_db->OpenRecordset(
            QStringLiteral("SELECT Count(*) FROM Object_Links WHERE TableName = ? AND RecordKey = ?"),
            db::RecordsetType::Snapshot, {kind, key});
        return rs->Value(0).toInt();
    }
    QVariant storedObject(const QString& kind, const QString& key)
    {
        auto rs = m_db->OpenRecordset(
            QStringLiteral("SELECT Object FROM Object_Links WHERE TableName = ? AND RecordKey = ?"),
            db::RecordsetType::Snapshot, {kind, key});
        // Keeps two cases apart: a missing row gives the marker text, while a row whose Object
        // column is empty gives a null variant.
        return rs->AtEOF() ? QVariant(QStringLiteral("<no row>")) : rs->Value(0);
    }

    frmOLE::Opener m_previousOpener;
    QList<QUrl> m_opened;
};

TEST(ObjectStorage, EncodeDecode)
{
    // The length 7 is passed explicitly because the content holds a zero byte. Built from the bare
    // literal, the array would end after the 5 bytes "%PDF\n" and lose both the zero and the 0xFF.
    const orvane::LinkedObject o{QStringLiteral("plan.pdf"), QStringLiteral("application/pdf"),
                                 QByteArray("%PDF\n\0\xff", 7), QStringLiteral("/srv/plan.pdf"), false};
    const auto back = orvane::DecodeObject(orvane::EncodeObject(o));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->fileName, o.fileName);
    EXPECT_EQ(back->mimeType, o.mimeType);
    EXPECT_EQ(back->content, o.content);
    EXPECT_EQ(back->sourcePath, o.sourcePath);
    EXPECT_FALSE(back->linked);
    // An empty object is stored as no bytes at all, and no bytes decode to no value. Emptiness
    // thus does not come back as an object with blank fields.
    EXPECT_TRUE(orvane::EncodeObject(orvane::LinkedObject{}).isEmpty());
    EXPECT_FALSE(orvane::DecodeObject("OLE garbage").has_value());
    EXPECT_FALSE(orvane::DecodeObject(QByteArray()).has_value());
}

TEST_F(ObjectLinkTest, NewRecordInsertsAndTheNextOpeningShowsIt)
{
    const QString doc = file(QStringLiteral("scan.pdf"), "%PDF-1.4 scanned form");
    // One file is queued for two openings. The first takes it at activation, and the second has to
    // manage with the stored row.
    script.File(doc);
    auto w = open(QStringLiteral("Requests"), QStringLiteral("12"));
    EXPECT_EQ(w->Tag(), QStringLiteral("New"));
    EXPECT_EQ(w->Object().fileName, QStringLiteral("scan.pdf"));
    EXPECT_EQ(w->Caption(), w->Object().ClassName() + QStringLiteral(" Object"));
    EXPECT_FALSE(w->Object().ClassName().isEmpty());
    EXPECT_EQ(orvane::session().CurrentTableName, QStringLiteral("Object_Links"));
    w->UnloadForm();

    // The stored object survives; no dialog this time.
    auto again = open(QStringLiteral("Requests"), QStringLiteral("12"));
    EXPECT_EQ(again->Tag(), QStringLiteral("Open"));
    EXPECT_EQ(again->Object().content, QByteArray("%PDF-1.4 scanned form"));
    EXPECT_EQ(again->Object().mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(rows(QStringLiteral("Requests"), QStringLiteral("12")), 1);
    again->UnloadForm();
}

TEST_F(ObjectLinkTest, SameKeyUnderTwoKindsAndQuotedKeysKeepSeparateRows)
{
    script.File(file(QStringLiteral("request.txt"), "request doc"));
    open(QStringLiteral("Requests"), QStringLiteral("12"))->UnloadForm();
    script.File(file(QStringLiteral("order.txt"), "order doc"));
    open(QStringLiteral("Orders"), QStringLiteral("12"))->UnloadForm();
    script.File(file(QStringLiteral("item.txt"), "item doc"));
    // The key holds both kinds of quote, either of which could end a literal in SQL text put
    // together by hand. Reading the same key back shows that it is stored and matched unchanged.
    open(QStringLiteral("Items"), QStringLiteral("O'Neil \"PC\""))->UnloadForm();

    EXPECT_EQ(rows(QStringLiteral("Requests"), QStringLiteral("12")), 1);
    EXPECT_EQ(rows(QStringLiteral("Orders"), QStringLiteral("12")), 1);
    EXPECT_EQ(orvane::ReadObjectLink(*m_db, QStringLiteral("Requests"), QStringLiteral("12")).content, QByteArray("request doc"));
    EXPECT_EQ(orvane::ReadObjectLink(*m_db, QStringLiteral("Orders"), QStringLiteral("12")).content, QByteArray("order doc"));
    EXPECT_EQ(orvane::ReadObjectLink(*m_db, QStringLiteral("Items"), QStringLiteral("O'Neil \"PC\"")).content,
              QByteArray("item doc"));
}

TEST_F(ObjectLinkTest, NothingInsertedThenNewSaysObjectNotCreated)
{
    script.File(QString());   // the insert dialog at activation, cancelled
    auto w = open(QStringLiteral("Items"), QStringLiteral("000042"));
    EXPECT_TRUE(w->Object().IsEmpty());
    EXPECT_EQ(w->Caption(), QStringLiteral("OLE Object Container"));
    EXPECT_TRUE(script.Messages().empty()) << "no message at the first, automatic dialog";

    // This time the user asks for a new object, so a second cancelled dialog does bring a message.
    // Its answer is queued as well, ahead of the call.
    script.File(QString());
    script.Answer(ui::Msg::Answer::Ok);
    w->NewObject();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text, QStringLiteral("Object not created."));
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::None);
    EXPECT_EQ(script.Messages()[0].buttons, ui::Msg::Buttons::Ok);
    EXPECT_EQ(rows(QStringLiteral("Items"), QStringLiteral("000042")), 1) << "the row exists all the same";
    w->UnloadForm();
}

TEST_F(ObjectLinkTest, CutEmptiesTheLinkAndKeepsTheRow)
{
    script.File(file(QStringLiteral("sheet.csv"), "a,b\n1,2\n"));
    auto w = open(QStringLiteral("Requisitions"), QStringLiteral("7"));
    ASSERT_FALSE(w->Object().IsEmpty());
    w->CutObject();
    EXPECT_TRUE(w->Object().IsEmpty());
    // Null here means the row exists with an empty object. A deleted row would return the marker
    // text and fail.
    EXPECT_TRUE(storedObject(QStringLiteral("Requisitions"), QStringLiteral("7")).isNull());
    w->UnloadForm();

    // The row is there: the next opening asks nothing.
    auto again = open(QStringLiteral("Requisitions"), QStringLiteral("7"));
    EXPECT_EQ(again->Tag(), QStringLiteral("Open"));
    EXPECT_TRUE(again->Object().IsEmpty());
    again->UnloadForm();
}

TEST_F(ObjectLinkTest, OpenedDocumentChangesGoBackIntoTheRow)
{
    script.File(file(QStringLiteral("notes.txt"), "first version"));
    auto w = open(QStringLiteral("Requests"), QStringLiteral("5"));
    w->OpenObject();
    ASSERT_EQ(m_opened.size(), 1);
    // An embedded document is opened from a file written out of the row. It keeps the original
    // file name, so the path ends in /notes.txt.
    const QString copy = m_opened[0].toLocalFile();
    EXPECT_TRUE(copy.endsWith(QStringLiteral("/notes.txt")));
    // The mask keeps just the group and other read bits, and neither may be set on the written
    // copy.
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    {
        // Leaving this block closes the file and flushes its buffer. If it stayed open, the window
        // could read back the truncated, still empty file.
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("second version");
    }
    // The watcher's signal arrives through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Polled until the final text appears, because truncating and writing may be noticed
        // separately and the row could hold an intermediate state for a moment.
        return orvane::ReadObjectLink(*m_db, QStringLiteral("Requests"), QStringLiteral("5")).content
            == QByteArray("second version");
    }));
    w->UnloadForm();
}

TEST_F(ObjectLinkTest, UpdateRereadsTheSourceFile)
{
    const QString source = file(QStringLiteral("drawing.svg"), "<svg/>");
    script.File(source);
    auto w = open(QStringLiteral("Orders"), QStringLiteral("3"));
    // The same name gives the same path, so this overwrites the file that was inserted. The row
    // still holds "<svg/>" until UpdateObject reads the source again.
    file(QStringLiteral("drawing.svg"), "<svg><rect/></svg>");
    w->UpdateObject();
    EXPECT_EQ(orvane::ReadObjectLink(*m_db, QStringLiteral("Orders"), QStringLiteral("3")).content,
              QByteArray("<svg><rect/></svg>"));
    QFile::remove(source);
    w->UpdateObject();   // the source is gone: what is stored stays
    EXPECT_EQ(orvane::ReadObjectLink(*m_db, QStringLiteral("Orders"), QStringLiteral("3")).content,
              QByteArray("<svg><rect/></svg>"));
    w->UnloadForm();
}

TEST_F(ObjectLinkTest, PasteFromTheClipboard)
{
    // Cancelling the automatic insert dialog leaves the object empty, so whatever is found later
    // must have come from the clipboard.
    script.File(QString());
    auto w = open(QStringLiteral("Items"), QStringLiteral("9"));
    // The clipboard is shared by the whole application and may still hold something from before,
    // which would make CanPaste true.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(w->CanPaste());

    QApplication::clipboard()->setText(QStringLiteral("pasted words"));
    ASSERT_TRUE(w->CanPaste());
    w->PasteSpecial();
    EXPECT_EQ(w->Object().mimeType, QStringLiteral("text/plain"));
    EXPECT_EQ(orvane::ReadObjectLink(*m_db, QStringLiteral("Items"), QStringLiteral("9")).content, QByteArray("pasted words"));
    EXPECT_EQ(w->Caption(), w->Object().ClassName() + QStringLiteral(" Object"));

    // A file on the clipboard: Yes pastes a link, which keeps no copy.
    const QString linked = file(QStringLiteral("linked.txt"), "live");
    // No delete is needed: setMimeData hands ownership of this object to the clipboard.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(linked)});
    QApplication::clipboard()->setMimeData(data);
    script.Answer(ui::Msg::Answer::Yes);
    w->PasteSpecial();
    const auto stored = orvane::ReadObjectLink(*m_db, QStringLiteral("Items"), QStringLiteral("9"));
    EXPECT_TRUE(stored.linked);
    EXPECT_EQ(stored.sourcePath, QFileInfo(linked).absoluteFilePath());
    EXPECT_TRUE(stored.content.isEmpty());
    // A link opens the original file itself, unlike an embedded object, which is opened through a
    // written copy.
    w->OpenObject();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].toLocalFile(), QFileInfo(linked).absoluteFilePath());
    w->UnloadForm();
}

TEST_F(ObjectLinkTest, HelpMenusAndCallerRefusal)
{
    script.File(QString());
    auto w = open(QStringLiteral("Requests"), QStringLiteral("1"));
    script.Answer(ui::Msg::Answer::Ok);
    w->ShowLinkingHelp();
    ASSERT_EQ(script.Messages().size(), 1u);
    const auto help = script.Messages()[0];
    EXPECT_EQ(help.title, QStringLiteral("Object Linking Instructions"));
    EXPECT_EQ(help.icon, ui::Msg::Icon::Information);
    const QStringList paragraphs = help.text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 5);
    EXPECT_EQ(paragraphs[2], QStringLiteral("Click the object with the right mouse button to view the object's verbs."));
    EXPECT_EQ(paragraphs[4], QStringLiteral("Choose the Update command to update the contents of the insertable object."));

    QStringList captions;
    // Separators are turned into "-" so that one list comparison covers captions, order and
    // grouping. The space after "Update" takes part in the comparison too.
    for (QAction* a : w->findChild<QMenu*>(QStringLiteral("selectedit"))->actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Copy"), QStringLiteral("Cu&t"), QStringLiteral("Paste &Special..."),
                                     QStringLiteral("-"), QStringLiteral("&Update ")}));
    w->UnloadForm();

    // Drops the help message recorded above, so the count of 1 below refers to the refusal alone.
    script.Clear();
    script.Answer(ui::Msg::Answer::Ok);
    // An empty key means there is no current record. The call then shows a message and opens no
    // window, so there is nothing to unload.
    frmOLE::ManageObjectLink(nullptr, QStringLiteral("Requests"), QString());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].text,
              QStringLiteral("Unable to set object link.  You must first select a current record."));
    EXPECT_EQ(script.Messages()[0].title, QStringLiteral("Manage Object Linking"));
    EXPECT_EQ(script.Messages()[0].icon, ui::Msg::Icon::Exclamation);
}

} // namespace
