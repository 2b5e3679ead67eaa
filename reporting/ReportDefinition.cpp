/*
 * Turns the JSON text of a report definition into a checked ReportDefinition, or into one message
 * saying why it was refused, and finds where definitions are stored. ParseDefinition parses the
 * text and hands the root object to a Reader, which tests each part against the table's fields and
 * stops at the first fault. The Reader's helpers report through Fail, so a false or null result
 * means that the error text is already set. DefinitionPath and ReportFolder work apart from this,
 * on names and folders alone.
 */
#include "reporting/ReportDefinition.h"

#include "common/IniManager.h"
#include "db/TableDef.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace orvane::reporting {

namespace {

// Decides which columns may be summed; types not named here, text among them, are refused a sum
// but may still be counted.
bool IsNumber(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Currency:
    case db::FieldType::Single:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

// Reads one definition; each check names what it refuses.
class Reader {
public:
    // The table is held by reference and must outlive the Reader.
    Reader(const QString& name, const db::TableDef& table) : m_name(name), m_table(table) {}

    QString error;

    // Refuses settings it does not know, so that a misspelt "widht" is reported instead of being
    // silently ignored. The where text starts with its own space because it follows the closing
    // quote directly.
    bool Keys(const QJsonObject& object, const QStringList& known, const QString& where)
    {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!known.contains(it.key()))
                return Fail(QStringLiteral("has the unknown setting \"%1\"%2.").arg(it.key(), where));
        return true;
    }

    // Keeps the first message and drops later ones. It returns false so that a check can report
    // and leave in one statement.
    bool Fail(const QString& what)
    {
        if (error.isEmpty())
            error = QStringLiteral("The report definition %1 %2").arg(m_name, what);
        return false;
    }

    // Looks a column up in the table and returns the table's own entry, so callers store the name
    // as the table spells it. A missing value or one that is not a string reads as an empty name
    // and is refused. Binary columns are refused in the same way as absent ones. The pointer
    // belongs to the table.
    const db::FieldDef* Field(const QJsonValue& value, const QString& role)
    {
        const QString name = value.toString();
        if (name.isEmpty()) {
            Fail(QStringLiteral("has a %1 without a field.").arg(role));
            return nullptr;
        }
        const db::FieldDef* field = m_table.field(name);
        if (!field || field->type == db::FieldType::Binary || field->type == db::FieldType::LongBinary) {
            Fail(QStringLiteral("names the column %1, which the table %2 does not have.").arg(name, m_table.name));
            return nullptr;
        }
        return field;
    }

    bool Texts(const QJsonValue& value, QStringList& into, const QString& role)
    {
        // A setting that is absent leaves the target untouched, which is different from an empty
        // array: that one yields three empty texts.
        if (value.isUndefined())
            return true;
        if (!value.isArray() || value.toArray().size() > 3)
            return Fail(QStringLiteral("gives the %1 as something other than up to three texts (left, centre, right).")
                            .arg(role));
        into.clear();
        for (const QJsonValue& part : value.toArray()) {
            if (!part.isString())
                return Fail(QStringLiteral("gives a part of the %1 that is not a text.").arg(role));
            into << part.toString();
        }
        // Padded so that left, centre and right can be taken by index: ["Sales"] becomes "Sales",
        // "", "".
        while (into.size() < 3)
            into << QString();
        return true;
    }

    // Checks one column completely before adding it, so a refused column never reaches
    // def.columns.
    bool Column(const QJsonValue& value, ReportDefinition& def)
    {
        const QJsonObject object = value.toObject();
        if (!value.isObject())
            return Fail(QStringLiteral("has a column that is not an object."));
        if (!Keys(object, {"field", "caption", "width", "align", "format", "total"}, QStringLiteral(" in a column")))
            return false;
        const db::FieldDef* field = Field(object.value("field"), QStringLiteral("column"));
        if (!field)
            return false;
        ReportColumn column;
        column.field = field->name;
        // The field name stands in when no caption is given; an explicit empty caption stays
        // empty.
        column.caption = object.value("caption").toString(field->name);
        if (object.contains("width")) {
            // A value that is not a number reads as -1 and so fails the range test. 1440 passes,
            // while 1440.5 fails because it differs from its floor.
            const double width = object.value("width").toDouble(-1);
            if (width <= 0 || width > 30000 || width != std::floor(width))
                return Fail(QStringLiteral("gives the column %1 a width that is not a whole number of twips from 1 "
                                           "to 30000.")
                                .arg(field->name));
            column.width = int(width);
        }
        // No alignment means left; the comparison ignores case, and both spellings of centre are
        // taken.
        const QString align = object.value("align").toString(QStringLiteral("left")).toLower();
        if (align == u"left")
            column.align = print::Align::Left;
        else if (align == u"right")
            column.align = print::Align::Right;
        else if (align == u"centre" || align == u"center")
            column.align = print::Align::Centre;
        else
            return Fail(QStringLiteral("aligns the column %1 \"%2\"; left, centre or right is expected.")
                            .arg(field->name, align));
        column.format = object.value("format").toString();
        // Without this setting the text is empty, no branch applies and the column keeps its
        // default total. Count is open to fields of any type that Field accepts, sum just to
        // numbers.
        const QString total = object.value("total").toString().toLower();
        if (total == u"sum") {
            if (!IsNumber(field->type))
                return Fail(QStringLiteral("sums the column %1, which holds no numbers.").arg(field->name));
            column.total = ReportColumn::Total::Sum;
        } else if (total == u"count") {
            column.total = ReportColumn::Total::Count;
        } else if (!total.isEmpty()) {
            return Fail(QStringLiteral("totals the column %1 by \"%2\"; sum or count is expected.")
                            .arg(field->name, total));
        }
        def.columns.push_back(column);
        return true;
    }

    // Builds the definition from the root object, or returns nothing with error set. The table is
    // settled first, because the columns, sorts and groups that follow are all looked up in it.
    std::optional<ReportDefinition> Read(const QJsonObject& root, const QString& expectedTable)
    {
        // "comment" is accepted here but not read afterwards, so a definition may carry a note.
        if (!Keys(root, {"title", "table", "orientation", "font", "pageHeader", "pageFooter", "columns", "sort",
                         "groups", "summary", "comment"},
                  QString()))
            return std::nullopt;
        ReportDefinition def;
        def.file = m_name;
        def.table = root.value("table").toString();
        if (def.table.compare(m_table.name, Qt::CaseInsensitive) != 0) {
            Fail(QStringLiteral("reads the table %1, not %2.").arg(def.table.isEmpty() ? QStringLiteral("(none)") : def.table,
                                                                  m_table.name));
            return std::nullopt;
        }
        // An empty expectedTable skips this test, for a caller that has no listing to compare
        // with.
        if (!expectedTable.isEmpty() && def.table.compare(expectedTable, Qt::CaseInsensitive) != 0) {
            Fail(QStringLiteral("reads the table %1, but is listed for %2.").arg(def.table, expectedTable));
            return std::nullopt;
        }
        // The comparisons ignore case, so the table's own spelling replaces the one in the file.
        def.table = m_table.name;
        def.title = root.value("title").toString();

        const QString orientation = root.value("orientation").toString(QStringLiteral("portrait")).toLower();
        if (orientation == u"landscape")
            def.orientation = print::Orientation::Landscape;
        else if (orientation != u"portrait") {
            Fail(QStringLiteral("has the orientation \"%1\"; portrait or landscape is expected.").arg(orientation));
            return std::nullopt;
        }

        // Each half of the font has its own default: {"size": 10} gives Arial at 10 points.
        def.font.family = QStringLiteral("Arial");
        def.font.size = 8;
        if (root.contains("font")) {
            const QJsonObject font = root.value("font").toObject();
            if (!Keys(font, {"name", "size"}, QStringLiteral(" in its font")))
                return std::nullopt;
            def.font.family = font.value("name").toString(def.font.family);
            def.font.size = font.value("size").toDouble(def.font.size);
            if (def.font.size < 4 || def.font.size > 36) {
                Fail(QStringLiteral("has a type size outside 4 to 36 points."));
                return std::nullopt;
            }
        }
        if (!Texts(root.value("pageHeader"), def.pageHeader, QStringLiteral("page header"))
            || !Texts(root.value("pageFooter"), def.pageFooter, QStringLiteral("page footer")))
            return std::nullopt;

        const QJsonArray columns = root.value("columns").toArray();
        // A missing "columns" setting, or one that is not an array, also arrives here as an empty
        // array.
        if (columns.isEmpty()) {
            Fail(QStringLiteral("has no columns."));
            return std::nullopt;
        }
        for (const QJsonValue& column : columns)
            if (!Column(column, def))
                return std::nullopt;

        // Sorting is optional: an absent array gives no turns of the loop. An entry that is not an
        // object reads as an empty one and is refused for lacking a field. The order of the
        // entries is kept.
        for (const QJsonValue& value : root.value("sort").toArray()) {
            const QJsonObject object = value.toObject();
            if (!Keys(object, {"field", "descending"}, QStringLiteral(" in its sort")))
                return std::nullopt;
            const db::FieldDef* field = Field(object.value("field"), QStringLiteral("sort"));
            if (!field)
                return std::nullopt;
            def.sort.push_back({field->name, object.value("descending").toBool(false)});
        }
        for (const QJsonValue& value : root.value("groups").toArray()) {
            const QJsonObject object = value.toObject();
            if (!Keys(object, {"field", "header", "footer", "totals", "newPage"}, QStringLiteral(" in a group")))
                return std::nullopt;
            const db::FieldDef* field = Field(object.value("field"), QStringLiteral("group"));
            if (!field)
                return std::nullopt;
            ReportGroup group;
            group.field = field->name;
            // A group that names just its field shows the "{value}" header, has no footer text,
            // prints totals and does not start a new page.
            group.header = object.value("header").toString(QStringLiteral("{value}"));
            group.footer = object.value("footer").toString();
            group.totals = object.value("totals").toBool(true);
            group.newPage = object.value("newPage").toBool(false);
            def.groups.push_back(group);
        }
        def.summary = root.value("summary").toString();
        return def;
    }

private:
    QString m_name;
    const db::TableDef& m_table;
};

} // namespace

// Exactly one side of the result is filled: the definition on success, the error text otherwise.
LoadedDefinition ParseDefinition(const QByteArray& json, const QString& name, const db::TableDef& table,
                                 const QString& expectedTable)
{
    LoadedDefinition out;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        // A null document means that the parser gave up, so its message and position are reported.
        // Valid JSON with another root, such as an array, is not null and gets the second message.
        out.error = document.isNull()
            ? QStringLiteral("The report definition %1 cannot be read: %2 at character %3.")
                  .arg(name, parseError.errorString())
                  .arg(parseError.offset)
            : QStringLiteral("The report definition %1 cannot be read: it holds no object.").arg(name);
        return out;
    }
    Reader reader(name, table);
    out.definition = reader.Read(document.object(), expectedTable);
    if (!out.definition)
        out.error = reader.error;
    return out;
}

// Reads the table name without checking anything else; broken JSON or a missing name gives an
// empty string, not an error.
QString DefinitionTable(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object().value("table").toString();
}

// Accepts a bare file name and returns an empty string for anything that could lead to another
// folder: separators of either kind, "." and "..". Outer spaces are trimmed, so " Sales.json " in
// /reports gives /reports/Sales.json. Callers must test for the empty result.
QString DefinitionPath(const QString& folder, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u'/') || trimmed.contains(u'\\') || trimmed == u"." || trimmed == u".."
        || trimmed.contains(QChar(0)))
        return QString();
    return QDir(folder).filePath(trimmed);
}

QString ReportFolder()
{
    // A configured path wins and is returned as it stands, without a look at whether the folder
    // exists.
    const QString set = ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("ReportPath"), QStringLiteral("S"));
    if (!set.isEmpty())
        return set;
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString beside = programs.absoluteFilePath(QStringLiteral("reports"));
    if (QFileInfo(beside).isDir())
        return beside;
    // Last resort, also returned unchecked. With the program in /opt/app/bin, cleanPath folds the
    // ".." to give /opt/app/share/orvane/reports.
    return QDir::cleanPath(programs.absoluteFilePath(QStringLiteral("../share/orvane/reports")));
}

} // namespace orvane::reporting
