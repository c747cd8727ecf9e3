// The keys of a document's line editor, the same on every document screen: F2 opens a new line, the
// message line says the keys of the page shown, Tab reaches every editor of the line before its buttons
// and from the last editor goes on to the line's 确定 (not the document's Save), Esc leaves the line;
// Enter on a focused 确定 or 保存 presses it.

#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/zdocument.h"
#include "modules/all/all_forms.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class tst_line_keys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lineEditor_data();
    void lineEditor();
    void enterOnAFocusedButton_pressesIt();

private:
    ScreenSession m_s;
};

void tst_line_keys::initTestCase()
{
    QVERIFY(m_s.start());
    register_modules_forms();
}

void tst_line_keys::cleanupTestCase()
{
    m_s.stop<Tfrm_zdocument>();
}

namespace {

// The controls of the line a clerk types into: enabled, shown, taking Tab.
QList<QWidget *> line_editors(QWidget *panel)
{
    QList<QWidget *> editors;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (edit->isReadOnly() || qobject_cast<QComboBox *>(w->parentWidget())
                || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                continue;
            editors << w;
        } else if (qobject_cast<QComboBox *>(w)
                   || (qobject_cast<QAbstractSpinBox *>(w)
                       && !static_cast<QAbstractSpinBox *>(w)->isReadOnly())) {
            editors << w;
        }
    }
    return editors;
}

} // namespace

void tst_line_keys::lineEditor_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen :
         {"Tfrm_po", "Tfrm_stockin", "Tfrm_so", "Tfrm_sale", "Tfrm_ap", "Tfrm_ar", "Tfrm_qxcash"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void tst_line_keys::lineEditor()
{
    QFETCH(QString, screen);
    QPointer<Tfrm_zdocument> f = qobject_cast<Tfrm_zdocument *>(FormRegistry::create(screen));
    QVERIFY(f);
    f->OpenMode = Tfrm_zsimple::omNew;
    f->Prepare_screen();
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QVERIFY2(f->statusText(0).contains(QLatin1String("F2")), qPrintable(f->statusText(0)));
    if (TDocLookup *party = f->PartyLookup()) {
        TdbOClientDataset *rows = party->List();
        QVERIFY2(rows->Active() && rows->RowCount() > 0, "no party to pick");
        QVERIFY(party->Pick(rows->FieldValue(0, 0).toString()));
    }

    m_s.boxes->clear();
    press(f, Qt::Key_F2);
    QVERIFY2(f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QVERIFY2(f->statusText(0).contains(QLatin1String("Ctrl+Enter")), qPrintable(f->statusText(0)));

    // From the editor the line starts in, Tab goes through every editor before reaching a button, and
    // the first button reached is the line's 确定.
    const QList<QWidget *> editors = line_editors(f->P_Detail);
    QVERIFY(!editors.isEmpty());
    QWidget *start = QApplication::focusWidget();
    QVERIFY2(start && f->P_Detail->isAncestorOf(start), qPrintable(start ? start->objectName() : QString()));
    QList<QWidget *> reached{start};
    QAbstractButton *button = nullptr;
    for (int i = 0; i < 3 * editors.size() + 5 && !button; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (auto *b = qobject_cast<QAbstractButton *>(now); b && !f->P_Detail->isAncestorOf(b))
            button = b;
        else
            reached << now;
    }
    for (QWidget *editor : editors)
        QVERIFY2(reached.contains(editor) || reached.contains(editor->focusProxy()),
                 qPrintable(screen + QStringLiteral(": Tab passes ") + editor->objectName()));
    QVERIFY(button);
    QCOMPARE(button->objectName(), f->btn_detailok->objectName());

    // Esc leaves the line without a question.
    m_s.boxes->clear();
    press(f, Qt::Key_Escape);
    QVERIFY(!f->DetailShown());
    f->close();
    delete f.data();
}

void tst_line_keys::enterOnAFocusedButton_pressesIt()
{
    // Enter on the line's 确定 and on the document's 保存 presses them, as Space and a click do.
    QPointer<Tfrm_zdocument> f =
        qobject_cast<Tfrm_zdocument *>(FormRegistry::create(QStringLiteral("Tfrm_po")));
    QVERIFY(f);
    f->OpenMode = Tfrm_zsimple::omNew;
    f->Prepare_screen();
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    TDocLookup *party = f->PartyLookup();
    QVERIFY(party && party->List()->Active() && party->List()->RowCount() > 0);
    QVERIFY(party->Pick(party->List()->FieldValue(0, 0).toString()));
    press(f, Qt::Key_F2);
    QVERIFY2(f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    QSignalSpy lineOk(f->btn_detailok, &QAbstractButton::clicked);
    f->btn_detailok->setFocus();
    QTRY_VERIFY(f->btn_detailok->hasFocus());
    m_s.boxes->clear();
    press(f, Qt::Key_Return);
    QCOMPARE(lineOk.count(), 1);
    // the empty line is refused and stays open
    QVERIFY2(!m_s.boxes->shown().isEmpty(), "the line's 确定 told nothing");
    press(f, Qt::Key_Escape);
    QVERIFY(!f->DetailShown());

    QSignalSpy save(f->btn_ok, &QAbstractButton::clicked);
    f->btn_ok->setFocus();
    QTRY_VERIFY(f->btn_ok->hasFocus());
    m_s.boxes->clear();
    m_s.boxes->queue_answers({mrNo});
    press(f, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(save.count(), 1);
    QVERIFY(f->isVisible()); // answered No, or refused: nothing saved
    f->close();
    delete f.data();
}

QTEST_MAIN(tst_line_keys)
#include "tst_line_keys.moc"
