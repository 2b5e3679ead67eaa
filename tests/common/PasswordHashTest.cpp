/*
 * Checks that a stored hash accepts its own password and nothing else, that stored text which is
 * not a hash is refused, and that generated passwords have the expected form.
 */
#include "common/PasswordHash.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(PasswordHash, HashVerifiesOnlyItsPassword)
{
    const QString stored = HashPassword("Corr3ct horse");
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_FALSE(stored.contains("Corr3ct"));
    EXPECT_LE(stored.size(), 128); // fits System_Users.UserPassword
    EXPECT_TRUE(VerifyPassword(stored, "Corr3ct horse"));
    // Near misses: another case, a trailing space, nothing at all, and a shortened password.
    for (const char* wrong : {"corr3ct horse", "Corr3ct horse ", "", "Corr3ct"})
        EXPECT_FALSE(VerifyPassword(stored, wrong)) << wrong;
    EXPECT_NE(HashPassword("Corr3ct horse"), stored); // salted
}

TEST(PasswordHash, ClearOrEmptyStoredValuesNeverVerify)
{
    // A stored value equal to the password must not pass; verification accepts only a hash.
    EXPECT_FALSE(VerifyPassword("secret", "secret"));
    EXPECT_FALSE(VerifyPassword("", ""));
    EXPECT_FALSE(VerifyPassword(QString(300, 'x'), "x"));
}

TEST(PasswordHash, EmptyPasswordStillHashes)
{
    const QString stored = HashPassword("");
    EXPECT_TRUE(VerifyPassword(stored, ""));
    EXPECT_FALSE(VerifyPassword(stored, " "));
}

TEST(PasswordHash, GeneratedPasswords)
{
    const QString a = GeneratePassword();
    const QString b = GeneratePassword();
    EXPECT_EQ(a.size(), 16);
    EXPECT_NE(a, b);
    // A failure prints the character's code, since the character itself may not be visible.
    for (QChar c : a)
        EXPECT_TRUE(c.isLetterOrNumber()) << int(c.unicode());
}
