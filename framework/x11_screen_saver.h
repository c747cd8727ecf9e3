#pragma once

// The X server's own screen saver, through its screen-saver extension: suspended, it neither blanks the
// screen nor lets the display power down, for as long as this program's X connection asks so. Nothing
// happens where the program does not run on an X server (another window system, the offscreen platform)
// or the server lacks the extension (version 1.1 or later). Kept in a unit of its own: the X headers'
// macros (None, Bool, Status...) must not reach the other units.

// Suspends (true) or resumes (false) the X server's screen saver; balanced calls only. True when the X
// server heard it.
bool suspend_x_screen_saver(bool suspend);
