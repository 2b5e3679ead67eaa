// The server's parameters: reading, the checks and warnings of a save, and
// the password that never reaches the settings file in clear.
#include "mailserver/PasswordVault.h"
#include "mailserver/ResponderParams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// A settings section in memory, read the way ReadIniValue reads.
struct FakeSection {
    QMap<QString, QString> values;
    // Keys in the order they were written, repeats included. The map alone could not show the
    // order, or how far a save got before it stopped.
    QStringList written;

    // Both functions keep a pointer to this object, so it must stay in place for as long as the
    // returned access is used.
    orvane::SettingsAccess Access()
    {
        orvane::SettingsAccess a;
        a.read = [this](const QString& key, const QString& kind) {
            const QString v = values.value(key);
            // Kind "N" gives a number as text. A missing key or one that is no number reads as
            // "0", since toInt gives 0 for both.
            if (kind == QLatin1String("N"))
                return QString::number(v.toInt());
            // The stored word "empty" stands for an empty text.
            return v == QLatin1String("empty") ? QString() : v;
        };
        a.write = [this](const QString& key, const QString& value) {
            values[key] = value;
            written << key;
        };
        return a;
    }
};

// Holds one settings section, one password vault and one set of parameters in memory, and records
// the warnings and questions that a save raises. Loading from the same section and vault shows
// what a save left behind.
class ParamsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder keys does not exist yet. The vault makes it together with the key file when a
        // password is first protected.
        vault = std::make_unique<orvane::PasswordVault>(dir.filePath(QStringLiteral("keys/OVESVR.KEY")));
    }

    // An input that saves without a warning or a question: a login name, all four headers, and a
    // template name to go with UseTemplate. Tests spoil one part of it to reach one particular
    // check.
    orvane::ParamsInput FullInput() const
    {
        orvane::ParamsInput in;
        in.LoginName = QStringLiteral("helpdesk@example.org");
        in.LoginPassword = QStringLiteral("s3cret:pass");
        in.HeaderText = {QStringLiteral("NEW"), QStringLiteral("STATUS"), QStringLiteral("UPDATE"),
                         QStringLiteral("ACTIVITY")};
        in.SearchBody = true;
        in.Confirmation = true;
        in.UseTemplate = true;
        in.TemplateList = QStringLiteral("Printer");
        return in;
    }

    // Answers the save's questions in order from answers; once they run out, each further question
    // is answered OK. With {true, false} the first is OK, the second Cancel and a third would be
    // OK again.
    orvane::SaveParamsResult Save(const orvane::ParamsInput& in, std::vector<bool> answers = {})
    {
        return orvane::SaveParameters(
            in, memory, section.Access(), *vault, [this](const QString& t) { warnings << t; },
            [this, answers](const QString& t) mutable {
                confirms << t;
                const bool ok = confirmIndex < answers.size() ? answers[confirmIndex] : true;
                ++confirmIndex;
                return ok;
            });
    }

    QTemporaryDir dir;
    std::unique_ptr<orvane::PasswordVault> vault;
    FakeSection section;
    // SaveParameters fills this step by step as it writes, so after a cancelled save it shows how
    // far the save came.
    orvane::ResponderParams memory;
    QStringList warnings;
    QStringList confirms;
    // Counts on over several calls of Save within one test and is not set back to 0.
    size_t confirmIndex = 0;
};

TEST_F(ParamsFixture, SaveThenLoadGivesTheSameValuesAndNoClearPassword)
{
    section.values[QStringLiteral("StdResponseText")] = QStringLiteral("Thank you.");
    const auto result = Save(FullInput());
    ASSERT_TRUE(result.saved);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(confirms.isEmpty());

    const QString stored = section.values.value(QStringLiteral("Password"));
    EXPECT_TRUE(orvane::PasswordVault::IsProtected(stored));
    // Looks for part of the password, so that it would also be noticed inside a longer stored
    // text.
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    EXPECT_LE(stored.size(), 159);
    EXPECT_EQ(section.values.value(QStringLiteral("SearchBody")), QStringLiteral("1"));
    EXPECT_EQ(section.values.value(QStringLiteral("GetDateTimes")), QStringLiteral("0"));
    // The standard response text is neither shown nor written.
    EXPECT_FALSE(section.written.contains(QStringLiteral("StdResponseText")));

    const orvane::ResponderParams loaded = orvane::LoadParameters(section.Access(), *vault);
    EXPECT_EQ(loaded.User, QStringLiteral("helpdesk@example.org"));
    EXPECT_EQ(loaded.Password, QStringLiteral("s3cret:pass"));
    // Index 2 is the third header, stored under the key Header3: the array counts from 0, the keys
    // from 1.
    EXPECT_EQ(loaded.Header[2], QStringLiteral("UPDATE"));
    EXPECT_TRUE(loaded.SearchBody);
    EXPECT_TRUE(loaded.Confirmation);
    EXPECT_FALSE(loaded.SendActivityDetails);
    EXPECT_EQ(loaded.TemplateName, QStringLiteral("Printer"));
    EXPECT_EQ(loaded.StdResponseText, QStringLiteral("Thank you."));

    // The key file was made on the first save, readable by its owner only.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(vault->KeyFile()).constData(), &st), 0);
    // The mask leaves only the permission bits, because st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ParamsFixture, RefusalsWriteNothing)
{
    const struct {
        const char* name;
        std::function<void(orvane::ParamsInput&)> change;
        const char* warning;
        const char* focus;
    } cases[] = {
        {"template checked without name", [](orvane::ParamsInput& in) { in.TemplateList.clear(); },
         "If you want to use a template for new requests you must specify the template name.", "TemplateList"},
        {"no login name", [](orvane::ParamsInput& in) { in.LoginName.clear(); },
         "Unable to save.  You must specify a login name for the email system.", "LoginName"},
    };
    for (const auto& c : cases) {
        // The cases share one section, so whatever an earlier case left must go. The parameters in
        // memory are not cleared, since a refused save must not touch them.
        section.values.clear();
        section.written.clear();
        warnings.clear();
        orvane::ParamsInput in = FullInput();
        c.change(in);
        const auto result = Save(in);
        EXPECT_FALSE(result.saved) << c.name;
        EXPECT_EQ(result.focus, QString::fromLatin1(c.focus)) << c.name;
        // Comparing the whole list also proves that the save stops at the first refusal and gives
        // no second warning.
        EXPECT_EQ(warnings, QStringList{QString::fromLatin1(c.warning)}) << c.name;
        EXPECT_TRUE(section.written.isEmpty()) << c.name;
        EXPECT_TRUE(memory.User.isEmpty()) << c.name;
    }
}

TEST_F(ParamsFixture, CancelAtAHeaderWarningKeepsWhatWasWrittenBefore)
{
    orvane::ParamsInput in = FullInput();
    in.HeaderText[1].clear();
    in.HeaderText[2].clear();
    // OK to the status-enquiry warning, Cancel to the update warning.
    const auto result = Save(in, {true, false});
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.focus, QStringLiteral("HeaderText(2)"));
    ASSERT_EQ(confirms.size(), 2);
    EXPECT_EQ(confirms[1], QStringLiteral("WARNING: if you do not specify a header for service request updates then "
                                          "this facility will not process request updates."));
    // Header2 is written, though empty, because its warning was answered OK. Cancel at the next
    // one stops the save before Header3, and what was written earlier is not taken back.
    EXPECT_EQ(section.written, (QStringList{QStringLiteral("User"), QStringLiteral("Password"),
                                            QStringLiteral("Header1"), QStringLiteral("Header2")}));
    EXPECT_EQ(memory.Header[0], QStringLiteral("NEW"));
    EXPECT_TRUE(memory.Header[1].isEmpty());
    EXPECT_FALSE(memory.SearchBody);  // not reached
}

TEST_F(ParamsFixture, AllHeadersEmptyAnsweredOkSaves)
{
    orvane::ParamsInput in = FullInput();
    in.HeaderText = {};
    EXPECT_TRUE(Save(in).saved);
    // One question for each empty header. No answers were passed, so all four are answered OK.
    EXPECT_EQ(confirms.size(), 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(section.values.value(QStringLiteral("Header%1").arg(i)).isEmpty());
}

TEST_F(ParamsFixture, HandTypedPasswordReadsAsItStands)
{
    section.values[QStringLiteral("Password")] = QStringLiteral("typed-by-hand");
    // A stored text that lacks the vault's protected form is taken as the password itself, so a
    // password entered by hand in the settings works.
    EXPECT_EQ(orvane::LoadParameters(section.Access(), *vault).Password, QStringLiteral("typed-by-hand"));
}

TEST(PasswordVault, RefusesAKeyOthersMayRead)
{
    QTemporaryDir dir;
    orvane::PasswordVault vault(dir.filePath(QStringLiteral("OVESVR.KEY")));
    QString sealed;
    ASSERT_TRUE(vault.Protect(QStringLiteral("pw"), sealed));
    // Protect has just made the key file. Mode 0644 lets the group and others read it, and Reveal
    // must then refuse even though the key is the right one.
    ASSERT_EQ(::chmod(QFile::encodeName(vault.KeyFile()).constData(), 0644), 0);
    QString plain;
    QString error;
    EXPECT_FALSE(vault.Reveal(sealed, plain, &error));
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("other users")));
}

TEST(PasswordVault, AnotherKeyDoesNotOpenIt)
{
    QTemporaryDir dir;
    orvane::PasswordVault one(dir.filePath(QStringLiteral("one.key")));
    orvane::PasswordVault two(dir.filePath(QStringLiteral("two.key")));
    QString sealed, other, plain;
    ASSERT_TRUE(one.Protect(QStringLiteral("pw"), sealed));
    // This gives the second vault a key file of its own, so that the failure below comes from a
    // wrong key and not from a missing one.
    ASSERT_TRUE(two.Protect(QStringLiteral("x"), other));
    EXPECT_FALSE(two.Reveal(sealed, plain));
    // The right key still opens the text after the failed attempt, so the sealed text itself was
    // sound.
    EXPECT_TRUE(one.Reveal(sealed, plain));
    EXPECT_EQ(plain, QStringLiteral("pw"));
    // Each seal has its own nonce.
    QString again;
    ASSERT_TRUE(one.Protect(QStringLiteral("pw"), again));
    EXPECT_NE(sealed, again);
}

} // namespace
