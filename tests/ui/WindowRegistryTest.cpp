/*
 * Checks the count of open suite windows, which is shared between processes through files in one
 * folder. Each test has a temporary folder of its own, registers titles, counts them and takes its
 * entries out again. Entries of other processes come from a forked child and from a file written
 * by hand. Counting also cleans up: it deletes the entries whose process is gone.
 */
#include "ui/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using ui::WindowRegistry;

class WindowRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Just the path is set; a test that writes an entry by hand has to create the folder
        // first.
        WindowRegistry::SetFolder(dir.filePath("windows"));
    }
    QTemporaryDir dir;
};

TEST_F(WindowRegistryTest, CountsTitlesByTheirUpperCasedPrefix)
{
    struct Row {
        const char* title;
        bool counted;
    };
    // The title is upper-cased and must begin with "ORVANE 3.3". It is not trimmed, so the leading
    // space in " Orvane 3.3" makes it fail.
    const Row rows[] = {
        {"Orvane 3.3 Login", true},
        {"ORVANE 3.3  [admin] 1/2/2026 10:00", true},
        {"orvane 3.3", true},
        {"Orvane 3.", false},
        {"Orvane 3.4 Login", false},
        {" Orvane 3.3", false},
        {"", false},
    };
    for (const Row& row : rows) {
        // Id 0 asks for a new entry. Each is removed before the next row, so the count is 0 or 1.
        const int id = WindowRegistry::Register(0, QString::fromUtf8(row.title));
        EXPECT_EQ(WindowRegistry::CountSuiteWindows(), row.counted ? 1 : 0) << row.title;
        WindowRegistry::Unregister(id);
    }
    EXPECT_EQ(WindowRegistry::CountSuiteWindows(), 0);
}

TEST_F(WindowRegistryTest, RetitlingReplacesTheEntry)
{
    const int id = WindowRegistry::Register(0, "Orvane 3.3 Login");
    // A known id rewrites its entry and is returned unchanged, so one window never counts twice.
    EXPECT_EQ(WindowRegistry::Register(id, "Manage Service Requests"), id);
    EXPECT_EQ(WindowRegistry::CountSuiteWindows(), 0);
    WindowRegistry::Register(id, "Orvane 3.3 Alarms");
    EXPECT_EQ(WindowRegistry::CountSuiteWindows(), 1);
    WindowRegistry::Unregister(id);
}

// Another program's window is seen while its process lives and drops out
// (its entry removed) once the process is gone without unregistering.
TEST_F(WindowRegistryTest, AnotherProcessCountsWhileAliveAndDropsOutWhenDead)
{
    const int own = WindowRegistry::Register(0, "Orvane 3.3  [admin]");
    // The child writes to ready once it has registered and waits on release before it ends. This
    // fixes the order of the steps without sleeping.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The folder was set before the fork, so the child registers in the same one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WindowRegistry::Register(0, "Orvane 3.3 Alarms Monitor");
        char c = 'r';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);   // dies without unregistering, as a crashed program would
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(WindowRegistry::CountSuiteWindows(), 2);

    (void)!write(release[1], &c, 1);
    int status = 0;
    // Reaping the child matters: until then its pid still exists as a zombie, and the count below
    // expects it gone.
    waitpid(child, &status, 0);
    EXPECT_EQ(WindowRegistry::CountSuiteWindows(), 1);
    EXPECT_EQ(QDir(WindowRegistry::Folder()).entryList({"*.win"}, QDir::Files).size(), 1);
    WindowRegistry::Unregister(own);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

TEST_F(WindowRegistryTest, AnEntryWhosePidWasReusedDoesNotCount)
{
    // Our own pid with another start time: the process that wrote it is gone.
    QDir().mkpath(WindowRegistry::Folder());
    QFile file(QDir(WindowRegistry::Folder()).filePath("stale.win"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An entry holds the pid, the start time and the title, one a line. The pid is alive, but
    // start time 1 is not that of this process.
    file.write(QByteArray::number(getpid()) + "\n1\nOrvane 3.3 Login");
    file.close();
    EXPECT_EQ(WindowRegistry::CountSuiteWindows(), 0);
    EXPECT_FALSE(file.exists());
}

} // namespace
