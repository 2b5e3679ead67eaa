#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Text and page facts of a PDF file through poppler's command-line tools.
inline QString pdfText(const QString& file, bool layout = false)
{
    QProcess process;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << file << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfInfo(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {file});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The lines of a PDF as pdftotext lays them out, each with its runs of
// blanks made one space, empty lines left out.
inline QStringList pdfLayoutLines(const QString& file)
{
    QStringList lines;
    for (QString line : pdfText(file, true).split(u'\n')) {
        line = line.simplified();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}
