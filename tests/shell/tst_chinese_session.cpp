// What a clerk of a Chinese session reads: the real message boxes raised by the main screens (their titles
// and buttons), the report centre and the preview, and the home screen's pictures, which offer only what
// the user may open.

#include "edit_host_fixture.h"

#include "framework/error_guard.h"
#include "framework/message_box_qt.h"
#include "framework/report_engine.h"
#include "framework/report_output.h"
#include "framework/rptsel.h"
#include "modules/all/all_forms.h"
#include "shell/mainmenu.h"
#include "shell/program.h"
#include "shell/zpass.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Answers every real box as it opens (Esc: No or Cancel, the only button of a notice) and notes its title
// and its buttons as "title|button,button" (buttons in text order).
class BoxCollector
{
public:
    BoxCollector()
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible() || m_answered.contains(box))
                    continue;
                m_answered << box;
                QStringList buttons;
                for (QAbstractButton *b : box->buttons())
                    buttons << b->text();
                buttons.sort(); // the platform decides their order on the screen
                seen << box->windowTitle() + QLatin1Char('|') + buttons.join(QLatin1Char(','));
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        m_poll.start();
        set_message_box_handler(&m_real);
    }
    ~BoxCollector() { set_message_box_handler(m_previous); }

    QStringList seen;

private:
    MessageBoxHandler *m_previous = message_box_handler();
    QtMessageBoxHandler m_real;
    QTimer m_poll;
    QList<QPointer<QMessageBox>> m_answered;
};

bool has_latin_letters(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

// One page, enough for the preview to open.
class OnePage : public TReportPages
{
public:
    int pageCount() const override { return 1; }
    QSizeF pageSizeMm() const override { return {210, 297}; }
    void paintPage(int, QPainter &) override {}
};

} // namespace

class tst_chinese_session : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void boxes_speakTheSessionsLanguage_data();
    void boxes_speakTheSessionsLanguage();
    void reportCentreAndPreview_captionsInChinese();
    void homePictures_onlyWhatTheUserMayOpen_data();
    void homePictures_onlyWhatTheUserMayOpen();

private:
    ScreenSession m_s;
};

void tst_chinese_session::initTestCase()
{
    QVERIFY(m_s.start());
    register_framework_forms();
    register_modules_forms();
    register_login_forms();
    // as the program names itself: the title of a box without a kind of its own
    QApplication::setApplicationName(kApplicationTitle);
}

void tst_chinese_session::init()
{
    m_s.fx->m1->LanguageID = QStringLiteral("C");
    QVERIFY(m_s.fx->loginAs(QString::fromLatin1(DataModuleFixture::user),
                            QString::fromLatin1(DataModuleFixture::password)));
}

void tst_chinese_session::cleanupTestCase()
{
    m_s.fx->m1->LanguageID = QStringLiteral("C");
    m_s.stop<QWidget>();
}

void tst_chinese_session::boxes_speakTheSessionsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");
    // in walk order: a picture of a program the catalogue lacks, the quit question, the delete question
    // of the period screen, the job list's help and its refusal to delete without a keeping period
    QTest::newRow("Chinese session") << "C"
                                     << QStringList{"错误|是", "确认|取消,是", "确认|否,是", "信息|是",
                                                    "警告|是"};
    QTest::newRow("English session") << "E"
                                     << QStringList{"Error|Yes", "Confirm|Cancel,Yes", "Confirm|No,Yes",
                                                    "Information|Yes", "Warning|Yes"};
}

void tst_chinese_session::boxes_speakTheSessionsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    m_s.fx->m1->LanguageID = language;
    m_s.exec(QStringLiteral("update setup set KeepJobDay=0"));
    BoxCollector boxes;
    {
        std::unique_ptr<Tfrm_mainmenu> menu(make_form<Tfrm_mainmenu>());
        run_guarded([&] { menu->btn_WHQuery_OT3Click(QStringLiteral("btn_NOSUCH")); });
        run_guarded([&] { menu->QuitClick(); });
        QVERIFY(!menu->quitRequested());
    }
    {
        const QString month = m_s.scalar(QStringLiteral("select first 1 TRANYEAR from RV_PERIOD"));
        QVERIFY(!month.isEmpty());
        auto host =
            open_edit_host(QStringLiteral("ZPERDDTL"), doDel, QStringLiteral("TRANYEAR='%1'").arg(month));
        QCOMPARE(host->RunEditCommand(), int(QDialog::Rejected));
        QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from RV_PERIOD where TRANYEAR='%1'").arg(month)),
                 QStringLiteral("1"));
    }
    {
        std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
        centre->btn_helpClick();
        centre->btn_deleteallClick();
    }
    QCOMPARE(boxes.seen, expected);
    if (language == QLatin1String("C"))
        for (const QString &text : std::as_const(boxes.seen))
            QVERIFY2(!has_latin_letters(text), qPrintable(text));
}

void tst_chinese_session::reportCentreAndPreview_captionsInChinese()
{
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    QVERIFY2(centre->windowTitle().contains(QStringLiteral("报表管理中心")),
             qPrintable(centre->windowTitle()));
    QVERIFY(!centre->windowTitle().contains(QStringLiteral("Report Management Center")));
    for (QPushButton *b : {centre->btn_process, centre->btn_exit})
        QVERIFY2(!has_latin_letters(b->text()), qPrintable(b->text()));

    OnePage pages;
    std::unique_ptr<QDialog> preview = make_report_preview(pages, TReportPreviewOptions());
    auto *bar = preview->findChild<QToolBar *>();
    QVERIFY(bar);
    QStringList english;
    // the export formats keep their own names
    const QStringList formats = {"100%", "PDF", "Excel", "HTML", "PNG", "ODT"};
    for (QAction *a : bar->actions())
        if (!a->isSeparator() && !a->text().isEmpty() && !formats.contains(a->text())
            && has_latin_letters(a->text()))
            english << a->text();
    QCOMPARE(english, QStringList());
}

void tst_chinese_session::homePictures_onlyWhatTheUserMayOpen_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("shown");
    // stock count, returns and transfers have no program yet: nobody sees them
    QTest::newRow("SUPERVISOR") << "SUPERVISOR"
                                << QStringList{"btn_QXItem",  "btn_customer", "btn_Vendor", "btn_PO",
                                               "btn_StockIn", "btn_WHQuery",  "btn_SO",     "btn_Sale"};
    // the clerk of the master files, who also enters purchase orders
    QTest::newRow("WANG") << "WANG" << QStringList{"btn_QXItem", "btn_customer", "btn_Vendor", "btn_PO"};
}

void tst_chinese_session::homePictures_onlyWhatTheUserMayOpen()
{
    QFETCH(QString, user);
    QFETCH(QStringList, shown);
    QVERIFY(m_s.fx->loginAs(user, user)); // the demo users' password is their id
    std::unique_ptr<Tfrm_mainmenu> menu(make_form<Tfrm_mainmenu>());
    QStringList visible;
    for (QToolButton *b : std::as_const(menu->pictures))
        if (b->isVisibleTo(menu.get()))
            visible << b->toolTip();
    QCOMPARE(visible, shown);
}

QTEST_MAIN(tst_chinese_session)
#include "tst_chinese_session.moc"
