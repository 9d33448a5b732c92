#pragma once

class QWidget;

// Closes the window, as the user would, when another client destroys its X11 window (xdotool
// windowclose, a tool that ends clients): Qt itself goes on without one, and the program would
// run on unseen, holding its single-instance lock. Does nothing on other window systems.
void CloseWhenDestroyed(QWidget &Window);
