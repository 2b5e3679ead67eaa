/*
 * Logs the current user into the User Support module as a person or as a workgroup. The login id
 * is matched to a Personnel row, the user picks one of its two names, and the choice is stored in
 * the shared session as a field and value pair. Only then are the caption and menus of the main
 * window changed, so a refused or cancelled login leaves both as they were.
 */
#include "desk/shell/UserSupport.h"

#include "common/LoginSession.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "desk/shell/MainForm.h"
#include "ui/Msg.h"

namespace orvane {

std::optional<PersonnelProfile> FindPersonnelProfile(db::Database& database, const QString& userId)
{
    try {
        auto personnel = database.OpenRecordset(QStringLiteral("Personnel"), db::RecordsetType::Table);
        personnel->SetIndex(QStringLiteral("PrimaryKey"));
        // Both sides are compared in upper case, so "abc" finds "ABC". The rows are walked one by
        // one in primary key order, and the first match wins.
        const QString wanted = userId.toUpper();
        for (personnel->MoveFirst(); !personnel->AtEOF(); personnel->MoveNext()) {
            if (personnel->Text(QStringLiteral("UserId")).toUpper() == wanted)
                return PersonnelProfile{personnel->Text(0), personnel->Text(1)};
        }
    } catch (const db::Error&) {
        // An unreadable table counts as no profile.
    }
    return std::nullopt;
}

bool MainForm::UserSupportLogin()
{
    Session& s = session();
    const QString title = QStringLiteral("User Support Login");
    std::optional<PersonnelProfile> profile;
    // Without a database the profile stays empty and the user gets the same message as for a
    // missing profile. The return below it also means that AppDatabase is set wherever the later
    // code uses it.
    if (s.AppDatabase)
        profile = FindPersonnelProfile(*s.AppDatabase, s.LoginUserId);
    if (!profile) {
        ui::Msg::Show(this,
                      QStringLiteral("Unable to locate a Personnel profile for user id: ") + s.LoginUserId
                          + QStringLiteral("\n\nTo use this module you must have a Personnel profile (see Lookup "
                                           "Tables) with a UserId that matches your Orvane login id.\n\n"
                                           "Either change your login id or modify the appropriate Personnel "
                                           "profile."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, title);
        return false;
    }
    const auto answer = ui::Msg::Show(
        this,
        QStringLiteral("Logging into User Support module as:\n\nPersonnel: ") + profile->name
            + QStringLiteral("\nWorkgroup: ") + profile->workGroup + QStringLiteral("\n\nClick YES to login as ")
            + profile->name + QStringLiteral(" or click NO to login as ") + profile->workGroup + QStringLiteral("."),
        ui::Msg::Buttons::YesNoCancel, ui::Msg::Icon::Exclamation, title);
    // Field and value are set together: answering No with workgroup "Desk" stores WorkGroup and
    // "Desk", and the caption gains " User Support [Desk]".
    if (answer == ui::Msg::Answer::Yes) {
        s.LoginFilterField = QStringLiteral("Personnel");
        s.LoginFilterValue = profile->name;
    } else if (answer == ui::Msg::Answer::No) {
        s.LoginFilterField = QStringLiteral("WorkGroup");
        s.LoginFilterValue = profile->workGroup;
    } else {
        return false;
    }
    SetCaption(Caption() + QStringLiteral(" User Support [") + s.LoginFilterValue + QStringLiteral("]"));
    HideAdminMenus();
    // The login is already complete here, so an error from Idle is dropped and the method still
    // returns true.
    try {
        s.AppDatabase->Idle();
    } catch (const db::Error&) {
    }
    return true;
}

} // namespace orvane
