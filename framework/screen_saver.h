#pragma once

#include <functional>

// While a framework screen (Tfrm_zform and the screens built on it) is the program's active window, the
// desktop's screen saver is held off by the desktop's own call (org.freedesktop.ScreenSaver's Inhibit on
// the session bus), and let go (UnInhibit) as soon as none is: another program's window is active, or a
// window of the program that is no framework screen, or none. A desktop without that service (a plain X
// session blanking by the X server alone) offers no such call: its screen saver starts as ever.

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
