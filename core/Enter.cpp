/*
 * Picks Enter's action by precedence: the log is tested before the modifiers, so Enter with a
 * modifier still reaches it.
 */
#include "core/Enter.h"

#include "core/Design.h"

TEnterAction EnterAction(TFocusKind Focus, uint32_t Modifiers, int ShownPage)
{
    if (Focus == TFocusKind::Log)
        return TEnterAction::PassOn;
    if (Modifiers != 0)
        return TEnterAction::Nothing;
    if (Focus == TFocusKind::PushButton)
        return TEnterAction::ClickFocused;
    return ShownPage == Design::WorkPage ? TEnterAction::ClickDefault : TEnterAction::Nothing;
}
