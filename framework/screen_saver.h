#pragma once

#include <functional>

// While one of the program's windows that a clerk works in is the active window (a framework screen,
// Tfrm_zform and the screens built on it, or one of the program's dialogs over it: a message box, a file
// dialog, the print dialog, a preview), the screen saver is held off, and let go as soon as none is:
// another program's window is active, or a window of the program that is no screen nor dialog, or none.
// It is held off twice over, as a desktop may blank by either: by the desktop's own call
// (org.freedesktop.ScreenSaver's Inhibit on the session bus, where the desktop offers that service), and
// on an X server by its screen-saver extension (the program's X connection suspends the server's screen
// saver and display power saving, as a video player does), which is what blanks a plain X session. Other
// window systems (and the offscreen platform of the tests) have no such extension.

// What holds the screen saver off and lets it go; each is called only on a change.
struct ScreenSaverInhibitor
{
    std::function<void()> inhibit;
    std::function<void()> release;
};

// Starts following the active window; once is enough (the program's start calls it).
void hold_off_screen_saver_while_screens_active();
// Tests put their own inhibitor in place of the desktop's; an empty one puts the desktop's back. A hold
// in place is let go first, through the inhibitor that took it.
void set_screen_saver_inhibitor(ScreenSaverInhibitor inhibitor);
