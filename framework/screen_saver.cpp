#include "framework/screen_saver.h"

#include "framework/x11_screen_saver.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The desktop's screen-saver service. Its answers come later (the call never blocks the screens): a
// release asked for while the hold is still being granted lets it go once it is.
class DesktopScreenSaver
{
public:
    void inhibit()
    {
        m_wanted = true;
        if (m_held || m_asking)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << QStringLiteral("A screen of the program is in use");
        m_asking = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [this](QDBusPendingCallWatcher *answered) {
                             answered->deleteLater();
                             m_asking = false;
                             const QDBusPendingReply<uint> reply = *answered;
                             if (reply.isError())
                                 return; // no such service on this desktop
                             m_cookie = reply.value();
                             m_held = true;
                             if (!m_wanted)
                                 release();
                         });
    }

    void release()
    {
        m_wanted = false;
        if (!m_held)
            return;
        m_held = false;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        call << m_cookie;
        QDBusConnection::sessionBus().send(call);
    }

private:
    bool m_wanted = false;
    bool m_asking = false;
    bool m_held = false;
    uint m_cookie = 0;
};

// The X server's screen saver, suspended while held; a server without the extension is left as it is.
class XServerScreenSaver
{
public:
    void suspend()
    {
        if (!m_suspended)
            m_suspended = suspend_x_screen_saver(true);
    }
    void resume()
    {
        if (m_suspended)
            suspend_x_screen_saver(false);
        m_suspended = false;
    }

private:
    bool m_suspended = false;
};

ScreenSaverInhibitor desktop_inhibitor()
{
    static DesktopScreenSaver desktop;
    static XServerScreenSaver xServer;
    return {[] {
                desktop.inhibit();
                xServer.suspend();
            },
            [] {
                desktop.release();
                xServer.resume();
            }};
}

ScreenSaverInhibitor g_inhibitor;
bool g_held = false;

ScreenSaverInhibitor &inhibitor()
{
    if (!g_inhibitor.inhibit || !g_inhibitor.release)
        g_inhibitor = desktop_inhibitor();
    return g_inhibitor;
}

void set_held(bool held)
{
    if (held == g_held)
        return;
    g_held = held;
    held ? inhibitor().inhibit() : inhibitor().release();
}

// The framework screen or dialog of the program (a message box, a file dialog, a preview) that is the
// active window, if one is: one being hidden is none.
QDialog *active_screen()
{
    auto *screen = qobject_cast<QDialog *>(QApplication::activeWindow());
    return screen && screen->isVisible() ? screen : nullptr;
}

// Follows the windows: each activation, deactivation, hiding or end of a window is looked at once the
// change has settled (the active window is known then).
class ActiveWindowFollower : public QObject
{
public:
    using QObject::QObject;

    void followSoon()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                follow();
            },
            Qt::QueuedConnection);
    }

    void follow()
    {
        QDialog *screen = active_screen();
        if (screen && screen != m_screen) {
            m_screen = screen;
            connect(screen, &QObject::destroyed, this, &ActiveWindowFollower::followSoon);
        }
        set_held(screen != nullptr);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                followSoon();
            break;
        case QEvent::ApplicationStateChange:
            followSoon();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> m_screen;
    bool m_pending = false;
};

} // namespace

void hold_off_screen_saver_while_screens_active()
{
    static QPointer<ActiveWindowFollower> following;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (following || !app)
        return;
    following = new ActiveWindowFollower(app);
    app->installEventFilter(following);
    QObject::connect(app, &QCoreApplication::aboutToQuit, following, [] { set_held(false); });
    following->follow();
}

void set_screen_saver_inhibitor(ScreenSaverInhibitor replacement)
{
    set_held(false);
    g_inhibitor = std::move(replacement);
}
