/*
 * Keeps the link between a bound widget and its data control in step on both sides: a change of
 * source detaches from the old one before attaching to the new.
 */
#include "BoundControl.h"

#include "DataControl.h"

#include <QWidget>

namespace ui {

BoundControl::~BoundControl()
{
    if (m_source)
        m_source->Detach(this);
}

void BoundControl::SetDataSource(DataControl* source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->Detach(this);
    m_source = source;
    if (source)
        source->Attach(this);
}

BoundControl* BoundControl::From(QWidget* widget) { return dynamic_cast<BoundControl*>(widget); }

void BoundControl::MarkChanged()
{
    if (!m_showing)
        m_changed = true;
}

} // namespace ui
