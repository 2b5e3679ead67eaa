/*
 * Prepares a workstation with sample data and turns a shipped definition file into a ReportRun
 * that tests can lay out at once. SetUp fills the database and sets the report folder; run() then
 * loads the definition through definition() and fills in the selection, the user and the print
 * time. Dates and user are fixed, so printed texts can be compared word for word.
 */
#pragma once

#include "reporting/ReportDefinition.h"
#include "reporting/ReportEngine.h"
#include "support/WorkstationTest.h"

#include <QDir>
#include <QFile>

namespace reporttest {

// The shipped definitions, read from the source tree.
inline QString shippedFolder()
{
    // The macro must be a string literal set by the build, since QStringLiteral accepts nothing
    // else.
    return QStringLiteral(ORVANE_REPORTS_DIR);
}

inline QByteArray shippedText(const QString& name)
{
    QFile file(QDir(shippedFolder()).filePath(name));
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A workstation whose database holds the sample organisation, with the
// report folder set to the shipped definitions.
template <class Base>
class SampleReports : public testsupport::Workstation<Base> {
protected:
    void SetUp() override
    {
        testsupport::Workstation<Base>::SetUp();
        // The sample data goes into m_db, so the base SetUp has to come first.
        orvane::AddSampleData(*this->m_db, QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
        orvane::WriteIniValue("Orvane", "ReportPath", shippedFolder());
    }

    orvane::reporting::ReportDefinition definition(const QString& name, const QString& table)
    {
        const auto loaded =
            orvane::reporting::ParseDefinition(shippedText(name), name, this->m_db->GetTableDef(table), table);
        EXPECT_TRUE(loaded.definition.has_value()) << loaded.error.toStdString();
        if (loaded.definition)
            return *loaded.definition;
        // The failure is already recorded; an empty definition lets the caller carry on.
        return orvane::reporting::ReportDefinition();
    }

    orvane::reporting::ReportRun run(const QString& name, const QString& table, const QString& selection = QString())
    {
        orvane::reporting::ReportRun r;
        r.definition = definition(name, table);
        r.selection = selection;
        r.formulas.title = r.definition.title;
        // The selection goes in twice: once to choose the records, once as text to print.
        r.formulas.sqlstring = selection;
        r.formulas.userid = "admin";
        r.printed = QDateTime(QDate(2026, 12, 2), QTime(9, 15));
        return r;
    }
};

} // namespace reporttest
