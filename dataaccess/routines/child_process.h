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
// output and error only (all three on the null device), and the call returns at once: nothing waits for
// the opener, which may hand the file to the desktop and end, find no program for it and end (after a
// few seconds on some desktops), or run the program for the file itself until the reader closes it (a
// plain X session's does). answered(opened) is called once, on this thread, when the answer is known:
// at once when there is no opener or the address is not valid (false); otherwise when the opener ends,
// true when it ended with status 0. An opener still running has opened the file; one that ends with
// another status, or is killed, has not. The opener is reaped whenever it ends; a program that ends
// before it leaves it running and hears nothing.
using DesktopAnswer = std::function<void(bool opened)>;
void open_with_desktop(const QUrl &url, DesktopAnswer answered = {});

// Tests put their own opener in place of the desktop's (an empty one puts the desktop's back); its
// answer counts at once. Returns the one that was set.
using DesktopOpener = std::function<bool(const QUrl &url)>;
DesktopOpener set_desktop_opener(DesktopOpener opener);
