/*
 * Copies the ini values into one DeskSettings object held for the run, and the database path into
 * the session. Every read goes through text or number, which take section and key as Latin-1
 * literals. Run again, LoadSettings overwrites the same object in place, so a reference from
 * deskSettings() stays good and shows the new values.
 */
#include "common/DeskSettings.h"

#include "common/IniManager.h"
#include "common/Session.h"

namespace orvane {

namespace {

QString text(const char* section, const char* key)
{
    return ReadIniValue(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("A"));
}

std::int16_t number(const char* section, const char* key)
{
    return IniToInt16(
        ReadIniValue(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("N")));
}

} // namespace

DeskSettings& deskSettings()
{
    // Constructed at the first call, so it does not depend on the order in which other statics
    // start.
    static DeskSettings s;
    return s;
}

void ReadDatabasePath()
{
    session().DatabasePath = text("Orvane", "DBPath");
}

void LoadSettings()
{
    DeskSettings& s = deskSettings();
    // These two are read first because the login user id below is taken from them.
    s.company = text("Orvane", "company");
    s.NetUser = text("Orvane", "NetUser");
    if (!session().AppDatabase)
        session().LoginUserId = s.NetUser.isEmpty() ? s.company : s.NetUser;

    s.MailType = text("mail", "MailType");
    s.ShortMessage = number("mail", "ShortMessage");
    s.IncludeActivity = number("mail", "IncludeActivity");
    s.ApplicationPreview = number("mail", "ApplicationPreview");
    s.MailPreview = number("mail", "MailPreview");
    s.AutoRespondMsg = number("mail", "AutoRespondMsg");

    s.HideToolBar = number("Orvane", "HideToolBar");
    s.LookupForms = number("Orvane", "LookupForms");
    s.ShowDividers = number("Orvane", "ShowDividers");

    s.DefaultTemplate = text("Help Desk", "DefaultTemplate");
    // Slot 1 is also the last one this array has; a further option needs a larger array in the
    // header.
    s.HelpDeskPrintOptions[1] = number("Help Desk", "ShowActivities");
    s.AutoLoadRequestList = number("Help Desk", "AutoLoadRequestList");
    s.AutoSelectContactTab = number("Help Desk", "AutoSelectContactTab");
    s.ClearActivityDates = number("Help Desk", "ClearActivityDates");

    s.InventoryPrintOptions[1] = number("Inventory", "ShowConnections");
    s.InventoryPrintOptions[2] = number("Inventory", "ShowSubItems");
    s.InventoryPrintOptions[3] = number("Inventory", "ShowHistory");
    s.InventoryPrintOptions[4] = number("Inventory", "ShowCurrent");

    s.PurchasingPrintOptions[1] = number("Purchasing", "ShowRequisBudgets");
    s.PurchasingPrintOptions[2] = number("Purchasing", "ShowOrderBudgets");
}

} // namespace orvane
