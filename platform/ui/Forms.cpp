/*
 * Keeps the list of loaded forms, which Form joins on load and leaves on unload or destruction;
 * the list does not own them.
 */
#include "Forms.h"

#include "Form.h"

namespace ui {

namespace {
QList<Form*>& Loaded()
{
    static QList<Form*> forms;
    return forms;
}
} // namespace

// Returns a copy, so a caller can unload forms while walking it.
QList<Form*> Forms::all() { return Loaded(); }

Form* Forms::FindByTag(const QString& tag)
{
    for (Form* form : Loaded())
        if (form->Tag() == tag)
            return form;
    return nullptr;
}

Form* Forms::FindByName(const QString& objectName)
{
    for (Form* form : Loaded())
        if (form->objectName() == objectName)
            return form;
    return nullptr;
}

void Forms::Add(Form* form)
{
    if (!Loaded().contains(form))
        Loaded().append(form);
}

void Forms::Remove(Form* form) { Loaded().removeAll(form); }

} // namespace ui
