/*
 * Sets up a profile page and prints its rows as small tables of labels and values.
 * StartProfilePage comes first, because it installs the cell hook that gives labels and values
 * their weight; ProfileSheet then adds rows to the same document. The sheet holds the document by
 * reference, so the document must outlive it.
 */
#include "common/ProfilePage.h"

#include "db/JetValue.h"
#include "print/Document.h"

#include <QStringList>

namespace orvane {

const QList<print::Column>& ProfilePairColumns()
{
    static const QList<print::Column> columns{{1800}, {3000}, {1800}, {3000}};
    return columns;
}

const QList<print::Column>& ProfileSingleColumns()
{
    // 1800 + 7800 is 9600, the same sum as the four pair columns, so both kinds of row end at one
    // right edge.
    static const QList<print::Column> columns{{1800}, {7800}};
    return columns;
}

void ProfileLabelsAndValues(print::Document& doc, int, int column, const QString&)
{
    if (column == 1 || column == 3)
        doc.setFontBold(false);
    else if (column == 2 || column == 4)
        doc.setFontBold(true);
}

void StartProfilePage(print::Document& doc, const QString& title, const QString& footerLeft,
                      const QString& footerRight)
{
    doc.setOrientation(print::Orientation::Portrait);
    doc.setTableBorder(print::TableBorder::None);
    doc.startDoc();
    print::Font frame;
    frame.family = QStringLiteral("Arial");
    frame.size = 9;
    doc.setHeaderFont(frame);
    doc.setHeader(QStringList{QStringLiteral("Orvane 3.3"), QString(), QStringLiteral("Page %d")});
    doc.setFooter(QStringList{footerLeft, QString(), footerRight});

    doc.setFontSize(16);
    doc.setFontBold(true);
    doc.setFontUnderline(true);
    doc.addParagraph(title);
    // Bold stays on after the title; the cell hook sets the weight anew for columns 1 to 4.
    doc.setFontUnderline(false);
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    doc.setCellHook(ProfileLabelsAndValues);
}

QString ProfileText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return db::jet::ToJetText(value);
}

QString ProfilePrintedAt(const QDateTime& printedAt)
{
    return db::jet::Format(printedAt, QStringLiteral("General Date"));
}

ProfileSheet::ProfileSheet(print::Document& doc, ProfileRecordReader record)
    : m_doc(doc), m_record(std::move(record))
{
}

QString ProfileSheet::text(const char* column) const
{
    // With an empty reader the text is empty, so the rows print their labels with blank values.
    return m_record ? ProfileText(m_record(QString::fromLatin1(column))) : QString();
}

QString ProfileSheet::formatted(const char* column, const char* format) const
{
    return m_record ? db::jet::Format(m_record(QString::fromLatin1(column)), QString::fromLatin1(format))
                    : QString();
}

void ProfileSheet::four(const QString& l1, const QString& v1, const QString& l2, const QString& v2)
{
    m_doc.addTable(ProfilePairColumns(), {{l1, v1, l2, v2}});
}

void ProfileSheet::two(const QString& label, const QString& value)
{
    m_doc.addTable(ProfileSingleColumns(), {{label, value}});
}

void ProfileSheet::framedTable(const QList<print::Column>& columns, const QList<QStringList>& rows)
{
    // With the hook off nothing sets the weight cell by cell, and a value cell printed before may
    // have left bold on, hence the explicit reset.
    m_doc.setCellHook({});
    m_doc.setFontBold(false);
    m_doc.setTableBorder(print::TableBorder::All);
    m_doc.addTable(columns, rows);
    m_doc.setTableBorder(print::TableBorder::None);
    m_doc.setCellHook(ProfileLabelsAndValues);
}

} // namespace orvane
