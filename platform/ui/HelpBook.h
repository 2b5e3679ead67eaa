#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ui {

// One program's help book: HTML pages in a folder. The contents page is
// <folder>/<name>.html; the pages it leads to lie in <folder>/<name>/, and
// the topic of help context id n is the page <folder>/<name>/<n>.html.
// A value type over the files; it reads them only when asked, as the
// viewer reads them, so it needs the GUI application (its fonts).
class HelpBook {
public:
    HelpBook(const QString& folder, const QString& name);

    QString ContentsFile() const;
    bool Exists() const;
    // The topic page of a context id; the contents page when the id has no
    // page of its own (0, or a window without a topic).
    QString TopicFile(int contextId) const;
    // The contents page and every page under the book's folder.
    QStringList Pages() const;

    struct Hit {
        QString file;
        QString title;
    };
    // The pages whose text (not their markup) holds every word of words,
    // in any letter case; the page with the most occurrences first, then by
    // title. No words, no hits.
    std::vector<Hit> Search(const QString& words) const;

    // The page's <title>, or its file name when it has none.
    static QString PageTitle(const QString& file);
    // The page's text as the viewer shows it, without markup.
    static QString PageText(const QString& file);

private:
    QString m_folder;
    QString m_name;
};

} // namespace ui
