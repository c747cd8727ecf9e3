#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QProcess;

// Every program this program starts (the desktop's opener, the engine's validation, any other) starts
// with standard input, output and error only. What else this process holds open (the database file and
// its lock, the server's listening socket, the single-instance socket) would otherwise pass to the child
// and outlive the program in it: a workbook left open in a spreadsheet program would keep the database
// locked after the program has ended, and the next start would fail.

// Makes process start that way; with dieWithParent it is also killed when this process ends, however it
// ends (a kill -9 included), so that it cannot go on holding a file this program works on. Call before
// start().
void start_with_standard_descriptors_only(QProcess &process, bool dieWithParent = false);

// Opens a file (QUrl::fromLocalFile) or an address (https://...) with the desktop's program for it: the
// desktop's opener (xdg-open, found in the PATH) is started in a session of its own with standard input,
// output and error only (all three on the null device). Its answer is waited for a few seconds at most
// while this thread's events go on (the screens paint and take input meanwhile): an opener that hands the
// file to the desktop ends at once, as does one that finds no program for it; one that still runs then
// runs the program for the file itself (a plain X session's does, until the reader closes it), and the
// call returns without waiting for that; the opener is reaped whenever it ends. True when the opener said
// it opened it (ended with status 0) or is still running the program; false when there is no opener, the
// address is not valid, the opener failed, or the program is ending meanwhile.
bool open_with_desktop(const QUrl &url);

// Tests put their own opener in place of the desktop's (an empty one puts the desktop's back); returns
// the one that was set.
using DesktopOpener = std::function<bool(const QUrl &url)>;
DesktopOpener set_desktop_opener(DesktopOpener opener);
