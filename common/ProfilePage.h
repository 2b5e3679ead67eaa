#pragma once

#include "print/TableText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace print {
class Document;
}

// The page of the record profiles (the request work sheet, the template,
// item, contract and licence profiles): portrait, no borders, the product
// and the page number above, a footer of two parts below, the title in 16
// point bold underlined type and the body in Arial 10, laid out as rows of
// labels and values. GUI thread (fonts).
namespace orvane {

// A saved record's column values by name (Null or an unknown column as an
// invalid QVariant). An empty reader stands for a record not yet saved.
using ProfileRecordReader = std::function<QVariant(const QString& column)>;

// The two row layouts: label and value twice, and one label with a long value.
const QList<print::Column>& ProfilePairColumns();
const QList<print::Column>& ProfileSingleColumns();

// Starts doc afresh with the page frame and prints the title; the label and
// value rule (ProfileLabelsAndValues) is then in force.
void StartProfilePage(print::Document& doc, const QString& title, const QString& footerLeft,
                      const QString& footerRight);

// The cell rule of the label and value rows: columns 1 and 3 regular,
// columns 2 and 4 bold.
void ProfileLabelsAndValues(print::Document& doc, int row, int column, const QString& text);

// A value in its general text form; "" for Null.
QString ProfileText(const QVariant& value);

// The rows of a profile over one record. Each row is a table of its own and
// the cells go in as they are, so a value holding "|" or ";" prints as typed.
class ProfileSheet {
public:
    ProfileSheet(print::Document& doc, ProfileRecordReader record);

    QString text(const char* column) const;
    QString formatted(const char* column, const char* format) const;
    QString date(const char* column) const { return formatted(column, "General Date"); }

    void four(const QString& l1, const QString& v1, const QString& l2 = {}, const QString& v2 = {});
    void two(const QString& label, const QString& value);
    void emptyFour() { four({}, {}); }
    void emptyTwo() { two({}, {}); }

    // A framed table in regular type (the detail tables): the label and
    // value rule is off while it prints and on again afterwards.
    void framedTable(const QList<print::Column>& columns, const QList<QStringList>& rows);

private:
    print::Document& m_doc;
    ProfileRecordReader m_record;
};

// The footer's date part: the moment of printing in "General Date" form.
QString ProfilePrintedAt(const QDateTime& printedAt);

} // namespace orvane
