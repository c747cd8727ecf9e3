// The about box: its texts, the links handed to the desktop, and the two double-click doors to the paper
// setup and the template designer.

#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/fastrptdgn.h"
#include "framework/form_registry.h"
#include "shell/qxabort.h"
#include "shell/zpageset.h"
#include "shell/zpass.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

// Tests the about box: its label texts, which come from the company alias and the data module's
// group code; its label clicks, which go through a replaceable URL opener so no browser starts;
// and its double-clicks, which open forms over it that a polling timer records and closes.
// initTestCase must run first, since every test builds forms through the registry and reads
// dm_master1.
class tst_qxabort : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void texts();
    void links_goToTheDesktop();
    void doubleClicks_openPaperSetupAndDesigner_data();
    void doubleClicks_openPaperSetupAndDesigner();
};

void tst_qxabort::initTestCase()
{
    register_framework_forms();
    register_login_forms();
    // Created only if none exists, and parented to the test object so it outlives every test;
    // texts() writes its CompanyGroupCode.
    if (!dm_master1)
        new Tdm_master1(this);
}

void tst_qxabort::texts()
{
    rvglobal1().setCompAliasName(QStringLiteral("沃岚"));
    std::unique_ptr<Tfrm_qxabort> f(make_form<Tfrm_qxabort>());
    QCOMPARE(f->lblggname1->text(), QStringLiteral("沃岚由"));
    for (QLabel *l : {f->lblggname2, f->lblRemark, f->lblTel, f->lblQQ})
        QVERIFY(!l->text().isEmpty());
    QVERIFY(f->windowTitle().contains(QStringLiteral("查询仓库数据")));
    QCOMPARE(f->lblQQ->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(f->lblTel->cursor().shape(), Qt::PointingHandCursor);
    const QString maker = f->lblggname2->text();
    // A non-empty group code changes the maker line, so a second form built after this must show a
    // different text.
    dm_master1->CompanyGroupCode = QStringLiteral("HM");
    std::unique_ptr<Tfrm_qxabort> g(make_form<Tfrm_qxabort>());
    QVERIFY(g->lblggname2->text() != maker);
    // Cleared so later tests build forms with the default maker text.
    dm_master1->CompanyGroupCode.clear();
    // the menu opens it by its program id
    std::unique_ptr<QWidget> viaMenu(FormRegistry::create(QStringLiteral("Tfrm_QXABORT")));
    QVERIFY(qobject_cast<Tfrm_qxabort *>(viaMenu.get()));
}

void tst_qxabort::links_goToTheDesktop()
{
    QList<QUrl> opened;
    // The opener records URLs instead of handing them to the desktop.
    Tfrm_qxabort::setUrlOpener([&](const QUrl &url) { opened << url; });
    std::unique_ptr<Tfrm_qxabort> f(make_form<Tfrm_qxabort>());
    f->show();
    for (QLabel *l : {f->Image1, f->lblggname1, f->lblRemark, f->lblggname2, f->lblTel, f->lblQQ})
        QTest::mouseClick(l, Qt::LeftButton);
    // Reset before the list goes out of scope, since the lambda holds a reference to it.
    Tfrm_qxabort::setUrlOpener(nullptr);
    // Six labels are clicked but only four URLs are expected, and the order counts: three maker
    // links, then one support link.
    QCOMPARE(opened, (QList<QUrl>{Tfrm_qxabort::makerSite(), Tfrm_qxabort::makerSite(),
                                  Tfrm_qxabort::makerSite(), Tfrm_qxabort::supportSite()}));
}

void tst_qxabort::doubleClicks_openPaperSetupAndDesigner_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("opens");
    QTest::newRow("telephone: paper setup") << "lblTel"
                                            << "Tfrm_zpageset";
    QTest::newRow("last line: designer") << "lblQQ"
                                         << "Tfrm_fastrptdgn";
}

void tst_qxabort::doubleClicks_openPaperSetupAndDesigner()
{
    QFETCH(QString, label);
    QFETCH(QString, opens);
    MessageBoxAnswerer boxes;
    std::unique_ptr<Tfrm_qxabort> f(make_form<Tfrm_qxabort>());
    f->show();
    QStringList shown;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Only windows opened over the about box count; if one runs its own loop, the double-click
        // returns only after this closes it.
        if (!modal || modal == f.get())
            return;
        shown << QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    poll.start();
    QTest::mouseDClick(f->findChild<QLabel *>(label), Qt::LeftButton);
    poll.stop();
    QCOMPARE(shown, QStringList{opens});
}

QTEST_MAIN(tst_qxabort)
#include "tst_qxabort.moc"
