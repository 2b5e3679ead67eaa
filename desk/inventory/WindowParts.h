#pragma once

#include "common/ProfilePage.h"
#include "desk/inventory/ProfilePrints.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace orvane {
class RecordWindow;
}

namespace db {
class Database;
}
namespace print {
class Document;
}
namespace ui {
class DataControl;
}

// Small pieces the contract and licence windows share.
namespace orvane::inventory {

// The pictures of the standard toolbar buttons: add, save, find, filter,
// print, send, undo, delete, refresh.
void SetToolbarPictures(RecordWindow& window);

// The pale yellow label with dark red text beside a code box that shows
// the code's name.
QLabel* NameLabel(QWidget* parent, const char* name);

// The current record of data as the profile prints read it: its stored
// values by column name; an empty reader for a new record not yet stored.
ProfileRecordReader CurrentRecordReader(ui::DataControl& data);

// Lays a profile of the record out (see ProfilePrints.h).
using ProfileLayout =
    std::function<void(print::Document&, const ProfileRecordReader&, db::Database*, const ProfileFooter&)>;

// Toolbar button 4 of a record window: the current record's profile, laid
// out by layOut, to the current printer (the PDF printer asks for its file
// first; cancelling prints nothing). noun names the record ("Contract").
void PrintRecordProfile(RecordWindow& window, const QString& noun, const ProfileLayout& layOut);

} // namespace orvane::inventory
