/*
 * Sets its object's active state once, in start, as the opposite of m_disableOnStart, which by
 * default hides it.
 */
#include "game/ui/ToolTip.h"

#include "engine/GameObject.h"

namespace dt {

void ToolTip::describe(TypeBuilder<ToolTip>& t)
{
    t.summary("At its first frame hides its own object when m_disableOnStart is set, else makes it active.");
    t.field("m_disableOnStart", &ToolTip::m_disableOnStart);
}

void ToolTip::start() { gameObject().setActive(!m_disableOnStart); }

} // namespace dt
