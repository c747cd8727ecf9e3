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

// Starts program with arguments on its own (its own session, never waited for by this program, gone
// from the process table when it ends), with standard input, output and error only. program is a name
// looked up in the PATH or a path. False when it could not be started; the id of the started program in
// *pid when asked.
bool start_detached_child(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);

// Opens a file (QUrl::fromLocalFile) or an address (https://...) with the desktop's program for it
// (xdg-open), started by start_detached_child. False when the opener could not be started.
bool open_with_desktop(const QUrl &url);

// Tests put their own opener in place of the desktop's (an empty one puts the desktop's back); returns
// the one that was set.
using DesktopOpener = std::function<bool(const QUrl &url)>;
DesktopOpener set_desktop_opener(DesktopOpener opener);
