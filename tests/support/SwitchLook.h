#pragma once

#include <QImage>

// The stay-on-top switch as a user sees it in a picture of the window's client area.
struct TSwitchLook {
    bool Drawn = false;   // the status strip is painted, not the black of an unmapped window
    bool Ticked = false;  // a dark mark in the box
    bool Enabled = false; // the caption in the text colour, not greyed out
};

// The switch sits at (8, 2) in the 20 pixels high status strip: its box at the left, then its
// caption. A null picture shows nothing.
TSwitchLook LookAtSwitch(const QImage &Client);
