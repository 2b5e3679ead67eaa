#pragma once

#include <QList>
#include <QString>

namespace ui {

class Form;

// The program's loaded forms, in load order, as the window code walks them
// (bringing forward an open window by its tag, unloading every child).
// GUI thread only.
class Forms {
public:
    static QList<Form*> all();
    // The first loaded form whose Tag() equals tag (exact text), or nullptr.
    static Form* FindByTag(const QString& tag);
    // The first loaded form with this object name, or nullptr.
    static Form* FindByName(const QString& objectName);

private:
    friend class Form;
    static void Add(Form* form);
    static void Remove(Form* form);
};

} // namespace ui
