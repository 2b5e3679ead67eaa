// One pass at a time, within the process and between processes.
#include "mailserver/PassLock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(PassLock, NestedPassInTheSameProcessIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("OVESVR.LCK"));
    bool busy = false;
    {
        // Both locks get the same flag and file. The block destroys inner first and then outer, so
        // busy is read below only after both are gone.
        orvane::PassLock outer(busy, file);
        ASSERT_TRUE(outer.Acquired());
        orvane::PassLock inner(busy, file);
        EXPECT_FALSE(inner.Acquired());
    }
    EXPECT_FALSE(busy);
    orvane::PassLock later(busy, file);
    EXPECT_TRUE(later.Acquired());
}

TEST(PassLock, AnotherProcessHoldingTheFileRefusesThePass)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("OVESVR.LCK"));
    // The pipes fix the order: the child reports its result on ready, then blocks on release and
    // keeps the lock until the parent has tried.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool busy = false;
        // The child leaves through _exit, which runs no destructors, so only the end of the
        // process can give this lock up.
        orvane::PassLock held(busy, file);
        char c = held.Acquired() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // The parent's own flag is clear, so the refusal can only come from the file.
    bool busy = false;
    {
        orvane::PassLock mine(busy, file);
        EXPECT_FALSE(mine.Acquired());
        EXPECT_FALSE(busy);
    }
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    orvane::PassLock after(busy, file);
    EXPECT_TRUE(after.Acquired());
}

} // namespace
