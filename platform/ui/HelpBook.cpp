/*
 * Maps a book's folder and base name to page paths, and reads the pages for their text, titles and
 * search hits. Nothing is cached: each call looks at the disk again and parses what it needs into
 * a temporary QTextDocument. Search runs over the list from Pages, so a page missing there can't
 * be found.
 */
#include "HelpBook.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace ui {

namespace {
// The page read as the viewer reads it, so the search sees the text the
// user sees (entities decoded, markup and styles left out).
void LoadPage(const QString& file, QTextDocument& doc)
{
    QFile f(file);
    // A page that can't be opened leaves doc empty. Callers then see no text and use the file name
    // as the title; no error is reported.
    if (!f.open(QIODevice::ReadOnly))
        return;
    doc.setHtml(QString::fromUtf8(f.readAll()));
}
} // namespace

HelpBook::HelpBook(const QString& folder, const QString& name) : m_folder(folder), m_name(name) {}

QString HelpBook::ContentsFile() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".html"));
}

bool HelpBook::Exists() const
{
    return QFileInfo(ContentsFile()).isFile();
}

QString HelpBook::TopicFile(int contextId) const
{
    if (contextId > 0) {
        // With the name "orvane32", id 12 gives "orvane32/12.html" under the folder. Zero and
        // negative ids never reach this lookup.
        const QString topic = QDir(m_folder).filePath(QStringLiteral("%1/%2.html").arg(m_name).arg(contextId));
        if (QFileInfo(topic).isFile())
            return topic;
    }
    return ContentsFile();
}

QStringList HelpBook::Pages() const
{
    QStringList pages;
    if (Exists())
        pages << ContentsFile();
    QStringList topics;
    QDirIterator it(QDir(m_folder).filePath(m_name), {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        topics << it.next();
    // The iterator promises no order, so the paths are sorted as text: "10.html" comes before
    // "2.html". The contents page stays in front, outside the sort.
    topics.sort();
    return pages + topics;
}

std::vector<HelpBook::Hit> HelpBook::Search(const QString& words) const
{
    const QStringList wanted = words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return {};
    struct Scored {
        Hit hit;
        qsizetype count;
    };
    std::vector<Scored> found;
    for (const QString& page : Pages()) {
        QTextDocument doc;
        LoadPage(page, doc);
        const QString text = doc.toPlainText();
        qsizetype count = 0;
        bool all = true;
        for (const QString& word : wanted) {
            // Counts substrings, so "form" is also found in "format". For "print form", a page
            // with 3 and 2 occurrences scores 5; one lacking either word is dropped.
            const qsizetype n = text.count(word, Qt::CaseInsensitive);
            if (n == 0) {
                all = false;
                break;
            }
            count += n;
        }
        if (!all)
            continue;
        QString title = doc.metaInformation(QTextDocument::DocumentTitle).simplified();
        if (title.isEmpty())
            title = QFileInfo(page).fileName();
        found.push_back({{page, title}, count});
    }
    // Pages equal in both count and title keep their order from Pages.
    std::stable_sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.hit.title.localeAwareCompare(b.hit.title) < 0;
    });
    std::vector<Hit> hits;
    hits.reserve(found.size());
    for (const Scored& s : found)
        hits.push_back(s.hit);
    return hits;
}

QString HelpBook::PageTitle(const QString& file)
{
    QTextDocument doc;
    LoadPage(file, doc);
    const QString title = doc.metaInformation(QTextDocument::DocumentTitle).simplified();
    return title.isEmpty() ? QFileInfo(file).fileName() : title;
}

QString HelpBook::PageText(const QString& file)
{
    QTextDocument doc;
    LoadPage(file, doc);
    return doc.toPlainText();
}

} // namespace ui
