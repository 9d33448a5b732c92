#pragma once

class TForm1;

// The stopwatch's own keys and buttons before any input method. While the idle log has the
// focus, an input method (IBus, fcitx5) sees each key before the window does; with a dead key
// or a Compose sequence pending it took F5 and Esc as the sequence's end and wrote the pending
// "^" into the log instead, and a click on a button wrote it as the focus left the log. So on
// X11 F5 and Esc go past the input method, straight to the window's key handler, dropping what
// the input method holds unfinished first; a press on a button drops it too, on every window
// system.
void KeysBeforeInputMethod(TForm1 &Form);
