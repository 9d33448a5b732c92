#pragma once

class QWindow;
class TForm1;

// "Всегда наверху" follows the window manager when it changes the window's stay-on-top state
// itself (openbox's Layer menu, kwin's Keep Above, wmctrl): the box is ticked or unticked to
// match, and nothing is asked of the window manager in answer, so the two never fight over it.
// Watched on X11 only, and only while the box is offered.
void FollowStayOnTop(TForm1 &Form);

// Asks the window manager to keep Window above others or no longer, as Qt itself asks when its
// flags change: for the box's next click after the window manager changed the state behind
// Qt's back, when Qt's own record already says what the user now wants and so asks nothing.
// Does nothing on other window systems.
void AskStayOnTop(QWindow &Window, bool Above);
