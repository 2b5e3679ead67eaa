#include "desk/purchasing/PurchaseWidgets.h"

#include <QLineEdit>

namespace orvane::purchasing {

QLineEdit* TextBox(QWidget* parent, const char* name, int length)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (length > 0)
        box->setMaxLength(length);
    return box;
}

} // namespace orvane::purchasing
