#include "framework/busy_cursor_qt.h"

#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/request_error.h"
#include "framework/error_guard.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int kNoOverride = -1;

int override_shape()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? int(c->shape()) : kNoOverride;
}

// Boxes that note the cursor the user sees while each one is up.
class CursorNotingBoxes : public MessageBoxHandler
{
public:
    int show(const QString &text, MessageKind) override
    {
        texts << text;
        shapes << override_shape();
        return mrYes;
    }
    QStringList texts;
    QList<int> shapes;
};

} // namespace

class tst_busy_cursor_qt : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void boxUnderTheHourglass_showsTheNormalCursor();
    void errorOfASlotRunInsideAWaitingRequest_showsTheNormalCursor();
    void installingTwice_wrapsOnce();

private:
    CursorNotingBoxes m_boxes;
};

void tst_busy_cursor_qt::init()
{
    m_boxes.texts.clear();
    m_boxes.shapes.clear();
    set_message_box_handler(&m_boxes);
    install_normal_cursor_boxes();
    install_qt_busy_cursor();
}

void tst_busy_cursor_qt::cleanup()
{
    set_message_box_handler(nullptr);
    set_cursor_handler(nullptr);
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void tst_busy_cursor_qt::boxUnderTheHourglass_showsTheNormalCursor()
{
    show_message_kind(QStringLiteral("idle"), mkInformation);
    {
        BusyCursor outer;
        BusyCursor inner;
        QCOMPARE(override_shape(), int(Qt::WaitCursor));
        show_message_kind(QStringLiteral("Error: 335544345, Msg: lock conflict"), mkCustom);
        // the hourglass is back for the rest of the routine
        QCOMPARE(override_shape(), int(Qt::WaitCursor));
    }
    QCOMPARE(override_shape(), kNoOverride);
    QCOMPARE(m_boxes.texts.size(), 2);
    // without an hourglass the box adds no cursor of its own
    QCOMPARE(m_boxes.shapes, (QList<int>{kNoOverride, int(Qt::ArrowCursor)}));
}

void tst_busy_cursor_qt::errorOfASlotRunInsideAWaitingRequest_showsTheNormalCursor()
{
    // A request waits in an event loop under the hourglass; a slot that runs meanwhile fails with a
    // request error, which the default handler shows at once.
    QObject context;
    {
        BusyCursor busy;
        QTimer::singleShot(0, &context, guarded(&context, [] {
                               throw RequestError(QStringLiteral("Error: 1, Msg: refused"));
                           }));
        QEventLoop waiting;
        QTimer::singleShot(50, &waiting, &QEventLoop::quit);
        waiting.exec();
        QCOMPARE(override_shape(), int(Qt::WaitCursor));
    }
    QCOMPARE(m_boxes.texts, QStringList{QStringLiteral("Error: 1, Msg: refused")});
    QCOMPARE(m_boxes.shapes, QList<int>{int(Qt::ArrowCursor)});

    // a request error leaving the routine is shown after its guards let go of the hourglass
    m_boxes.shapes.clear();
    run_guarded([] {
        BusyCursor busy;
        throw RequestError(QStringLiteral("Error: 2, Msg: refused"));
    });
    QCOMPARE(m_boxes.shapes, QList<int>{kNoOverride});
    QCOMPARE(override_shape(), kNoOverride);
}

void tst_busy_cursor_qt::installingTwice_wrapsOnce()
{
    install_normal_cursor_boxes();
    auto *wrapper = dynamic_cast<NormalCursorMessageBoxes *>(message_box_handler());
    QVERIFY(wrapper);
    QCOMPARE(wrapper->boxes(), static_cast<MessageBoxHandler *>(&m_boxes));
    BusyCursor busy;
    show_message_kind(QStringLiteral("once"), mkWarning);
    QCOMPARE(m_boxes.texts, QStringList{QStringLiteral("once")});
    QCOMPARE(override_shape(), int(Qt::WaitCursor));
}

QTEST_MAIN(tst_busy_cursor_qt)
#include "tst_busy_cursor_qt.moc"
