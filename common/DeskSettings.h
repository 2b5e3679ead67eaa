#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace orvane {

// The desk settings of ORVANE3.INI held for the run, each named after its
// key. Filled by LoadSettings at the login window's load and again after the
// options dialog saves; windows read these values, not the file. Single
// threaded, like the programs.
struct DeskSettings {
    QString company;   // the organisation's name; the user id's fall-back
    QString NetUser;   // as read (LoginUserId gets it, or company, at login)

    QString MailType;  // "MAPI", "VIM" or ""
    std::int16_t ShortMessage = 0;
    std::int16_t IncludeActivity = 0;
    std::int16_t ApplicationPreview = 0;
    std::int16_t MailPreview = 0;
    std::int16_t AutoRespondMsg = 0;

    std::int16_t HideToolBar = 0;
    std::int16_t LookupForms = 0;
    std::int16_t ShowDividers = 0;

    QString DefaultTemplate;
    std::int16_t AutoLoadRequestList = 0;
    std::int16_t AutoSelectContactTab = 0;
    std::int16_t ClearActivityDates = 0;

    // Indexed from 1, as the print windows number their options:
    // HelpDesk 1 ShowActivities; Inventory 1 ShowConnections, 2 ShowSubItems,
    // 3 ShowHistory, 4 ShowCurrent; Purchasing 1 ShowRequisBudgets,
    // 2 ShowOrderBudgets. Element 0 is unused.
    std::array<std::int16_t, 2> HelpDeskPrintOptions{};
    std::array<std::int16_t, 5> InventoryPrintOptions{};
    std::array<std::int16_t, 3> PurchasingPrintOptions{};
};

DeskSettings& deskSettings();

// DatabasePath := DBPath of section Orvane.
void ReadDatabasePath();

// Reads every desk setting into deskSettings(). While no user is logged in
// (no application database open yet) it also sets LoginUserId to NetUser,
// or to company when NetUser is empty; afterwards the session's user id
// stays as the login made it.
void LoadSettings();

} // namespace orvane
