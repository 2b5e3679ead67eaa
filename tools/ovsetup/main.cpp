// ovsetup: makes a new orvane3.mdb (every table, optionally a sample
// organisation) with one administrator account, or a new ov3cb.mdb.
//
//   ovsetup create FOLDER [--sample] [--password P] [--register]
//   ovsetup create-chargeback FOLDER
//   ovsetup passwd FOLDER USERID

#include "common/IniManager.h"
#include "common/PasswordHash.h"
#include "common/SampleData.h"
#include "common/Schema.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// Printed by usage, to stderr. The option rules stand in main, so a change there has to be
// repeated in this text.
const char kUsage[] =
    "Usage:\n"
    "  ovsetup create FOLDER [--sample] [--password PASSWORD] [--register]\n"
    "  ovsetup create-chargeback FOLDER [--sample]\n"
    "  ovsetup passwd FOLDER USERID\n"
    "\n"
    "create             makes FOLDER/orvane3.mdb with every table and one administrator\n"
    "                   account \"admin\"; its password is generated unless given, and\n"
    "                   printed once\n"
    "  --sample         adds a small sample organisation\n"
    "  --password P     the administrator's password\n"
    "  --register       writes DBPath=FOLDER (and NetUser=admin when NetUser is empty)\n"
    "                   into ORVANE3.INI\n"
    "create-chargeback  makes FOLDER/ov3cb.mdb with the charge-back tables\n"
    "  --sample         adds the sample organisation's rate rules and hourly rates\n"
    "passwd             sets the password of the account USERID in FOLDER/orvane3.mdb;\n"
    "                   asked twice without echo, or read as one line from standard input\n";

// Used both for the account that createShared adds and for the NetUser entry that --register may
// write; the two must be the same id.
const QString kAdmin = QStringLiteral("admin");

// Results go to stdout and errors to stderr, so a script can capture the generated password
// without the messages. The text is converted to the locale's encoding.
void out(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

void err(const QString& text)
{
    std::fputs(("ovsetup: " + text).toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// A new, empty database file in folder; nullptr (message given) when the
// file exists already or cannot be made.
std::shared_ptr<db::Database> newDatabase(const QString& folder, const QString& name,
                                          QString* file)
{
    // mkpath also makes missing parent folders and succeeds when the folder is there already.
    if (!QDir().mkpath(folder)) {
        err(QStringLiteral("cannot create the folder %1.").arg(folder));
        return nullptr;
    }
    *file = QDir(folder).absoluteFilePath(name);
    // This test comes before Open, and the callers start their clean-up only once they hold a
    // database. A file that was found here is therefore not deleted by RemoveDatabaseFiles.
    if (QFileInfo::exists(*file)) {
        err(QStringLiteral("%1 already exists; it has not been changed. "
                           "Remove it first to make a new one.")
                .arg(*file));
        return nullptr;
    }
    // Without create the options ask for an existing file; setPassword opens its database that
    // way.
    db::Database::Options options;
    options.create = true;
    return db::Database::Open(*file, options);
}

// No half-made database is left behind: the file and SQLite's companions.
void RemoveDatabaseFiles(const QString& file)
{
    // The empty suffix stands for the database file itself. QFile::remove just returns false for a
    // companion that doesn't exist, so no check is needed first.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// Why a password given to create or passwd cannot be one, or empty: the
// same rules for both, and only what the login box can take.
QString PasswordProblem(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("the password must not be empty.");
    if (password.contains(QChar(0)))
        return QStringLiteral("the password must not hold a NUL character.");
    // The size is counted in UTF-16 units, as QString holds them, so a character outside the basic
    // plane counts as two.
    if (password.size() > orvane::kMaxPasswordLength)
        return QStringLiteral("the password is longer than the login box takes (%1 characters).")
            .arg(orvane::kMaxPasswordLength);
    return QString();
}

// Returns the exit code: 0 when done, 2 for a password that can't be used, 1 when a file can't be
// made or written. A null givenPassword asks for a generated one.
int createShared(const QString& folder, bool sample, const QString* givenPassword, bool registerIni)
{
    const QString password = givenPassword ? *givenPassword : orvane::GeneratePassword(16);
    // Checked before anything is created, so a refused password leaves no folder or database
    // behind.
    if (const QString problem = PasswordProblem(password); !problem.isEmpty()) {
        // The rule that failed is worth showing only to someone who typed the password; for a
        // generated one the message says that generating failed.
        err(givenPassword ? problem : QStringLiteral("cannot generate a password."));
        return 2;
    }
    QString file;
    try {
        auto database = newDatabase(folder, QStringLiteral("orvane3.mdb"), &file);
        if (!database)
            return 1;
        // The inner try starts only once a new file exists. Its handler removes that file and
        // throws again, and the outer one turns a db::Error into a message.
        try {
            const int tables =
                orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
            if (sample)
                orvane::AddSampleData(*database);
            // A false result is turned into an exception so that it takes the same clean-up path
            // as a failing statement; otherwise a database without an administrator would stay
            // behind.
            if (!orvane::AddAdministrator(*database, kAdmin, password))
                throw db::Error(db::err::Other, QStringLiteral("The password could not be hashed."));
            // Closed before success is reported, so an error while closing still counts as a
            // failed creation.
            database->Close();
            out(QStringLiteral("Created %1 with %2 tables%3.")
                    .arg(file)
                    .arg(tables)
                    .arg(sample ? QStringLiteral(" and sample data") : QString()));
        } catch (...) {
            // The connection must be closed before its files are removed.
            database->Close();
            RemoveDatabaseFiles(file);
            throw;
        }
    } catch (const db::Error& e) {
        err(QStringLiteral("could not create the database: %1").arg(e.message()));
        return 1;
    }

    // Shown before the INI step on purpose: if that step fails, the database stays and its
    // password is already known. It can't be read back later; passwd can only set a new one.
    out(QStringLiteral("Administrator user id: %1").arg(kAdmin));
    out(QStringLiteral("Administrator password: %1").arg(password));
    out(QStringLiteral("(The password is shown only this once; only its hash is stored.)"));

    if (registerIni) {
        // DBPath receives the folder, not the file, and as an absolute path, because a relative
        // one would depend on where each program is started. Run in /srv, the argument data
        // becomes /srv/data.
        const QString absolute = QFileInfo(folder).absoluteFilePath();
        // A result of 0 means the write failed. In that case the NetUser step is skipped and the
        // error below is given.
        bool ok = orvane::WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("DBPath"), absolute) != 0;
        if (ok && orvane::ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("NetUser"),
                                       QStringLiteral("A"))
                      .isEmpty())
            ok = orvane::WriteIniValue(QStringLiteral("Orvane"), QStringLiteral("NetUser"), kAdmin) != 0;
        if (!ok) {
            err(QStringLiteral("could not write %1.").arg(orvane::IniFilePath()));
            return 1;
        }
        out(QStringLiteral("Registered DBPath=%1 in %2").arg(absolute, orvane::IniFilePath()));
    }
    return 0;
}

// Works like createShared with the charge-back tables, but this database gets no account, so there
// is no password to check or print and nothing to register.
int createChargeBack(const QString& folder, bool sample)
{
    QString file;
    try {
        auto database = newDatabase(folder, QStringLiteral("ov3cb.mdb"), &file);
        if (!database)
            return 1;
        try {
            const int tables =
                orvane::schema::CreateMissingTables(*database, orvane::schema::ChargeBackTables());
            if (sample)
                orvane::AddSampleChargeRates(*database);
            // As in createShared, an error up to here removes the new file, so a second run isn't
            // stopped by a half-made one.
            database->Close();
            out(QStringLiteral("Created %1 with %2 tables%3.")
                    .arg(file)
                    .arg(tables)
                    .arg(sample ? QStringLiteral(" and sample rates") : QString()));
        } catch (...) {
            database->Close();
            RemoveDatabaseFiles(file);
            throw;
        }
    } catch (const db::Error& e) {
        err(QStringLiteral("could not create the database: %1").arg(e.message()));
        return 1;
    }
    return 0;
}

// One line from the terminal without echo; nullopt at the end of input.
std::optional<QString> readHidden(const char* prompt)
{
    // The prompt goes to stderr, so it stays visible when stdout is redirected.
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    // tcgetattr fails when input is a pipe or a file; then the line is read as it is and no
    // terminal setting is touched.
    const bool terminal = tcgetattr(STDIN_FILENO, &old) == 0;
    if (terminal) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed before the prompt, which would otherwise be taken as
        // part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // False only when input ends before any character. An empty line counts as read and gives an
    // empty password, which PasswordProblem refuses; a last line without a newline is accepted.
    const bool got = bool(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The Enter key wasn't echoed either, so the cursor still stands behind the prompt.
        std::fputc('\n', stderr);
    }
    if (!got)
        return std::nullopt;
    // getline removes only the \n, so piped text with CR LF line ends would otherwise put a \r
    // into the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Whole, NUL characters included: the rules of PasswordProblem refuse them.
    return QString::fromLocal8Bit(QByteArray(line.data(), qsizetype(line.size())));
}

int setPassword(const QString& folder, const QString& userId)
{
    const QString file = QDir(folder).absoluteFilePath(QStringLiteral("orvane3.mdb"));
    std::optional<QString> password;
    // A slip can't be seen without echo, hence the second reading; piped input is read once and
    // without a prompt.
    if (isatty(STDIN_FILENO)) {
        password = readHidden("New password: ");
        const std::optional<QString> again = readHidden("Type it again: ");
        if (password && again && *password != *again) {
            err(QStringLiteral("the two passwords differ; nothing was changed."));
            return 1;
        }
    } else {
        password = readHidden("");
    }
    if (!password) {
        err(QStringLiteral("no password was given; nothing was changed."));
        return 2;
    }
    // The database hasn't been opened yet, which is why the message can say that nothing was
    // changed.
    if (const QString problem = PasswordProblem(*password); !problem.isEmpty()) {
        err(problem + QStringLiteral(" Nothing was changed."));
        return 2;
    }
    try {
        auto database = db::Database::Open(file);
        // A false result is reported as an unknown user id; database failures arrive as db::Error
        // instead.
        if (!orvane::SetUserPassword(*database, userId, *password)) {
            err(QStringLiteral("there is no account %1 in %2.").arg(userId, file));
            return 1;
        }
        database->Close();
    } catch (const db::Error& e) {
        err(QStringLiteral("could not set the password in %1: %2").arg(file, e.message()));
        return 1;
    }
    out(QStringLiteral("The password of %1 has been set.").arg(userId));
    return 0;
}

// Returns 2 for main to pass on, so a wrong command line can be told from a failed operation,
// which gives 1. An empty problem prints the usage text alone.
int usage(const QString& problem)
{
    if (!problem.isEmpty())
        err(problem);
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage({});
    const QString command = args.takeFirst();

    if (command == QLatin1String("create-chargeback")) {
        // --sample counts only behind the folder: "cb --sample" is accepted, "--sample cb" is
        // refused.
        const bool sample = args.size() == 2 && args[1] == QLatin1String("--sample");
        // The size test must stand first: without arguments it is true and args[0] is not read.
        if ((args.size() != 1 && !sample) || args[0].startsWith(QLatin1String("--")))
            return usage(QStringLiteral("create-chargeback takes one folder and, optionally, --sample."));
        return createChargeBack(args[0], sample);
    }
    if (command == QLatin1String("passwd")) {
        if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) || args[1].startsWith(QLatin1String("--")))
            return usage(QStringLiteral("passwd takes a folder and a user id."));
        return setPassword(args[0], args[1]);
    }
    if (command != QLatin1String("create"))
        return usage(QStringLiteral("unknown command %1.").arg(command));

    QString folder;
    bool sample = false;
    bool registerIni = false;
    std::optional<QString> password;
    // For create, the folder and the options may come in any order.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--sample")) {
            sample = true;
        } else if (a == QLatin1String("--register")) {
            registerIni = true;
        } else if (a == QLatin1String("--password")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("--password needs a value."));
            // The next argument is taken whatever it looks like, so "--password --sample" sets the
            // password "--sample" and adds no sample data.
            password = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option %1.").arg(a));
        } else if (folder.isEmpty()) {
            folder = a;
        } else {
            return usage(QStringLiteral("create takes one folder."));
        }
    }
    if (folder.isEmpty())
        return usage(QStringLiteral("create needs a folder."));
    // The pointer keeps "not given" apart from "given but empty": without the option a password is
    // generated, while an empty one is refused.
    return createShared(folder, sample, password ? &*password : nullptr, registerIni);
}
