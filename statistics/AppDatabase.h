#pragma once

#include <QString>
#include <memory>

class QComboBox;
class QWidget;

namespace db {
class Database;
}

namespace stats {

// The statistics program's application database: one read-only connection
// to <DBPath>/orvane3.mdb, opened afresh by every statistics run (the new
// connection replaces the old one). The program never writes, so nothing
// it runs can change the shared file. GUI thread only.
std::shared_ptr<db::Database>& appDatabase();

// The database file the settings name (an empty DBPath gives
// "/orvane3.mdb").
QString ApplicationDatabaseFile();

// Opens the file afresh; on failure shows "Unable to open application
// database: ..." and keeps the previous connection.
void OpenApplicationDatabase(QWidget* parent);
void CloseApplicationDatabase();

// Fills a list with column 0 of every row of table in key order, opening
// the database first when none is open. A table that cannot be read shows
// its message and leaves the list as it was.
void LoadDropDownList(QWidget* parent, QComboBox& list, const QString& table);

// Where a print goes when the workstation has no printer: a PDF file of this
// name in the database folder (the home folder without one).
QString PdfFallbackFile(const QString& name);

} // namespace stats
