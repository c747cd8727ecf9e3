// The message boxes over the trustee screens, which speak English whatever the session's language: each
// box's title, icon and buttons follow its kind in its screen's language (the edit host with a trustee
// screen inside included), while a screen that speaks the session's language keeps the session's.

#include "shell/edit_host_fixture.h"
#include "support/box_look.h"
#include "support/screen_fixture.h"

#include "dataaccess/dm/dm_master1.h"
#include "framework/form_registry.h"
#include "trustee/letter2.h"
#include "trustee/miletter.h"
#include "trustee/mpfbank.h"
#include "trustee/register_letter_forms.h"
#include "trustee/register_mi_forms.h"
#include "trustee/register_trustee_forms.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

class tst_english_boxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void boxes_followTheirKindInTheirScreensLanguage_data();
    void boxes_followTheirKindInTheirScreensLanguage();

private:
    ScreenSession m_s;
};

void tst_english_boxes::initTestCase()
{
    QVERIFY(m_s.start());
    register_framework_forms();
    register_trustee_forms();
    register_letter_forms();
    register_mi_forms();
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
}

void tst_english_boxes::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

void tst_english_boxes::boxes_followTheirKindInTheirScreensLanguage_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("missing income: Excel of an empty list") << "MILETTER"
                                                            << "excel"
                                                            << "C" << QStringList{"Error / error / Yes"};
    QTest::newRow("missing income: Esc") << "MILETTER"
                                         << "esc"
                                         << "C" << QStringList{"Confirm / question / Yes No"};
    // the edit host's question and the receiver's refusal, the receiver's screen inside the host
    QTest::newRow("letter receiver: save without a name")
        << "MPFBANK"
        << "save"
        << "C" << QStringList{"Confirm / question / Yes No", "Error / error / Yes"};
    // the letter launcher speaks the session's language
    QTest::newRow("letter launcher: Esc, Chinese session") << "LETTER2"
                                                           << "esc"
                                                           << "C" << QStringList{"确认 / question / 是 否"};
    QTest::newRow("letter launcher: Esc, English session")
        << "LETTER2"
        << "esc"
        << "E" << QStringList{"Confirm / question / Yes No"};
}

void tst_english_boxes::boxes_followTheirKindInTheirScreensLanguage()
{
    QFETCH(QString, screen);
    QFETCH(QString, action);
    QFETCH(QString, session);
    QFETCH(QStringList, boxes);
    dm_master1->LanguageID = session;
    const auto back = qScopeGuard([] { dm_master1->LanguageID = QStringLiteral("C"); });
    if (screen == QLatin1String("MPFBANK")) {
        auto host = open_edit_host(screen, doInsert, QStringLiteral("1=2"), QStringLiteral("BANKNAME"));
        QVERIFY(qobject_cast<Tfrm_mpfbank *>(host->ChildForm()));
        QCOMPARE(boxes_shown_by([&] { click(host->btn_ok); }), boxes);
        m_s.boxes->queue_answers({mrYes});
        host->btn_cancelClick();
        return;
    }
    // a screen shown outside a modal run deletes itself once closed
    QPointer<Tfrm_zsimple> form;
    if (screen == QLatin1String("MILETTER"))
        form = make_form<Tfrm_miletter>();
    else
        form = make_form<Tfrm_letter2>();
    const auto gone = qScopeGuard([&form] { delete form.data(); });
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    if (action == QLatin1String("esc")) {
        QCOMPARE(boxes_shown_by([&] { press(form, Qt::Key_Escape); }), boxes);
        QVERIFY(!form || !form->isVisible()); // Enter said Yes
        return;
    }
    auto *miletter = qobject_cast<Tfrm_miletter *>(form.data());
    m_s.exec(QStringLiteral("delete from letterrec"));
    miletter->tab_CashBook->setCurrentIndex(1);
    click(miletter->btn_Query);
    QCOMPARE(boxes_shown_by([&] { click(miletter->btn_Excel_list); }), boxes);
}

QTEST_MAIN(tst_english_boxes)
#include "tst_english_boxes.moc"
