/*
 * Turns a cross-reference result into comma-separated text and writes it to a file that is
 * replaced as a whole or not at all.
 */
#include "statistics/StatisticsExport.h"

#include "statistics/CrossReferenceCalc.h"

#include <QSaveFile>

namespace stats {

namespace {

QString Quoted(const QString& label)
{
    QString out = label;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

} // namespace

QString StatisticsFileText(const CrossReferenceResult& result)
{
    const QString crlf = QStringLiteral("\r\n");
    QStringList headings;
    for (const QString& x : result.xValues)
        headings << Quoted(x);
    QString text = headings.join(u',') + crlf;
    for (int y = 0; y < result.yValues.size(); ++y) {
        QStringList line{Quoted(result.yValues.at(y))};
        // Starts at 1 because the first X value heads the label column: three headings give lines
        // of one label and two values.
        for (int x = 1; x < result.xValues.size(); ++x)
            line << NumberText(result.Value(x, y));
        text += line.join(u',') + crlf;
    }
    return text;
}

bool WriteStatisticsFile(const QString& file, const CrossReferenceResult& result, QString* error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    out.write(StatisticsFileText(result).toUtf8());
    // QSaveFile writes to a temporary file until commit, which also reports an earlier failed
    // write, so a failure leaves an existing file as it was.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace stats
