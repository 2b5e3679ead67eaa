// ovsetup: makes a new orvane3.mdb (every table, optionally a sample
// organisation) with one administrator account, or a new ov3cb.mdb.
//
//   ovsetup create FOLDER [--sample] [--password P] [--register]
//   ovsetup create-chargeback FOLDER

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

namespace {

const char kUsage[] =
    "Usage:\n"
    "  ovsetup create FOLDER [--sample] [--password PASSWORD] [--register]\n"
    "  ovsetup create-chargeback FOLDER\n"
    "\n"
    "create             makes FOLDER/orvane3.mdb with every table and one administrator\n"
    "                   account \"admin\"; its password is generated unless given, and\n"
    "                   printed once\n"
    "  --sample         adds a small sample organisation\n"
    "  --password P     the administrator's password\n"
    "  --register       writes DBPath=FOLDER (and NetUser=admin when NetUser is empty)\n"
    "                   into ORVANE3.INI\n"
    "create-chargeback  makes FOLDER/ov3cb.mdb with the charge-back tables\n";

const QString kAdmin = QStringLiteral("admin");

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
    if (!QDir().mkpath(folder)) {
        err(QStringLiteral("cannot create the folder %1.").arg(folder));
        return nullptr;
    }
    *file = QDir(folder).absoluteFilePath(name);
    if (QFileInfo::exists(*file)) {
        err(QStringLiteral("%1 already exists; it has not been changed. "
                           "Remove it first to make a new one.")
                .arg(*file));
        return nullptr;
    }
    db::Database::Options options;
    options.create = true;
    return db::Database::Open(*file, options);
}

// No half-made database is left behind: the file and SQLite's companions.
void RemoveDatabaseFiles(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

int createShared(const QString& folder, bool sample, const QString* givenPassword, bool registerIni)
{
    const QString password = givenPassword ? *givenPassword : orvane::GeneratePassword(16);
    if (password.isEmpty()) {
        err(givenPassword ? QStringLiteral("the password must not be empty.")
                          : QStringLiteral("cannot generate a password."));
        return 2;
    }
    QString file;
    try {
        auto database = newDatabase(folder, QStringLiteral("orvane3.mdb"), &file);
        if (!database)
            return 1;
        try {
            const int tables =
                orvane::schema::CreateMissingTables(*database, orvane::schema::SharedTables());
            if (sample)
                orvane::AddSampleData(*database);
            if (!orvane::AddAdministrator(*database, kAdmin, password))
                throw db::Error(db::err::Other, QStringLiteral("The password could not be hashed."));
            database->Close();
            out(QStringLiteral("Created %1 with %2 tables%3.")
                    .arg(file)
                    .arg(tables)
                    .arg(sample ? QStringLiteral(" and sample data") : QString()));
        } catch (...) {
            database->Close();
            RemoveDatabaseFiles(file);
            throw;
        }
    } catch (const db::Error& e) {
        err(QStringLiteral("could not create the database: %1").arg(e.message()));
        return 1;
    }

    out(QStringLiteral("Administrator user id: %1").arg(kAdmin));
    out(QStringLiteral("Administrator password: %1").arg(password));
    out(QStringLiteral("(The password is shown only this once; only its hash is stored.)"));

    if (registerIni) {
        const QString absolute = QFileInfo(folder).absoluteFilePath();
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

int createChargeBack(const QString& folder)
{
    QString file;
    try {
        auto database = newDatabase(folder, QStringLiteral("ov3cb.mdb"), &file);
        if (!database)
            return 1;
        try {
            const int tables =
                orvane::schema::CreateMissingTables(*database, orvane::schema::ChargeBackTables());
            database->Close();
            out(QStringLiteral("Created %1 with %2 tables.").arg(file).arg(tables));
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
        if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
            return usage(QStringLiteral("create-chargeback takes one folder."));
        return createChargeBack(args[0]);
    }
    if (command != QLatin1String("create"))
        return usage(QStringLiteral("unknown command %1.").arg(command));

    QString folder;
    bool sample = false;
    bool registerIni = false;
    std::optional<QString> password;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--sample")) {
            sample = true;
        } else if (a == QLatin1String("--register")) {
            registerIni = true;
        } else if (a == QLatin1String("--password")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("--password needs a value."));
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
    return createShared(folder, sample, password ? &*password : nullptr, registerIni);
}
