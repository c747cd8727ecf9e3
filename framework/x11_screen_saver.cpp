/*
 * Suspends or resumes the X server's screen saver: the display comes from Qt's native X11
 * interface, and the request is sent only when the server's screen-saver extension reports version
 * 1.1 or later.
 */
#include "framework/x11_screen_saver.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

Display *x_display()
{
    // Without a QGuiApplication or on a platform other than X11, this gives a null display and the
    // call reports false.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool has_suspend(Display *display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XScreenSaverQueryExtension(display, &event, &error)
           && XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

} // namespace

bool suspend_x_screen_saver(bool suspend)
{
    Display *display = x_display();
    if (!display || !has_suspend(display))
        return false;
    XScreenSaverSuspend(display, suspend ? True : False);
    // XFlush sends the request at once instead of leaving it in Xlib's output buffer until some
    // later call.
    XFlush(display);
    return true;
}
