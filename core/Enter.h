#pragma once

#include <cstdint>

// What the focused control is, as far as Enter is concerned.
enum class TFocusKind { Log, PushButton, Other };

// What Enter does once the stopwatch's key handler has let it pass.
enum class TEnterAction {
    PassOn,       // to the focused control: a new line in the log
    Nothing,      // taken, and nothing clicked
    ClickFocused, // the focused push button
    ClickDefault, // the window's default button
};

// As in a dialog: in the log a new line; elsewhere Enter alone clicks the focused push button, or
// else the default one while its page is shown (a run never starts from a page that hides its
// button). With any modifier held (Modifiers not 0) it clicks nothing, where a push button would
// click itself on any Enter.
TEnterAction EnterAction(TFocusKind Focus, uint32_t Modifiers, int ShownPage);
