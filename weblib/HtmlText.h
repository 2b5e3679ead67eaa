#pragma once

#include "weblib/Export.h"

#include <QString>

namespace ovwlb {

// Every value that enters a page goes through one of these, once, at the
// point where it is printed: "&", "<", ">", '"' and "'" become character
// references. HtmlText for element content, HtmlAttribute for a value
// written between quotes of an attribute, which also writes CR and LF as
// references so that a value posted back keeps its line breaks. Any thread
// may call them.
OVWLB_EXPORT QString HtmlText(const QString& text);
OVWLB_EXPORT QString HtmlAttribute(const QString& value);

} // namespace ovwlb
