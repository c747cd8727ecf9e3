// A record-edit form's text edit takes its length from the field it is bound to, also while the dataset is
// still closed (a form adds its edits in its constructor, before any command opens the dataset): the
// field's width then comes from the dataset's layout.

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/field_link.h"
#include "framework/zdtlmas.h"

#include <QLineEdit>
#include <QtTest>

namespace {

class Tfrm_TMAS : public Tfrm_zdtlmas
{
public:
    explicit Tfrm_TMAS(TdbOClientDataset *ds) { setMasterDataSet(ds); }
    using Tfrm_zdtlmas::addEdit;
    using Tfrm_zdtlmas::bindControl;
};

} // namespace

class tst_zdtlmas : public QObject
{
    Q_OBJECT
private slots:
    void boundEdit_takesItsFieldsWidth_data();
    void boundEdit_takesItsFieldsWidth();
};

void tst_zdtlmas::boundEdit_takesItsFieldsWidth_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("ownLength"); // set by the form before binding; 0 none
    QTest::addColumn<int>("expected");
    const int none = QLineEdit().maxLength();
    for (const bool open : {false, true}) {
        const char *state = open ? "open" : "closed";
        QTest::addRow("%s text", state) << open << "NAME" << 0 << 40;
        QTest::addRow("%s text, other case", state) << open << "name" << 0 << 40;
        QTest::addRow("%s text, a length of the form's own", state) << open << "NAME" << 8 << 8;
        QTest::addRow("%s number", state) << open << "QTY" << 0 << none;
        QTest::addRow("%s text without a size", state) << open << "NOTE" << 0 << none;
        QTest::addRow("%s no such field", state) << open << "NOPE" << 0 << none;
    }
}

void tst_zdtlmas::boundEdit_takesItsFieldsWidth()
{
    QFETCH(bool, open);
    QFETCH(QString, field);
    QFETCH(int, ownLength);
    QFETCH(int, expected);
    TdbOClientDataset ds;
    if (open) {
        ds.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
        ds.AddFieldDef(QStringLiteral("NAME"), TFieldType::ftString, 40);
        ds.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftInteger);
        ds.AddFieldDef(QStringLiteral("NOTE"), TFieldType::ftString);
        ds.CreateDataSet();
    } else {
        ds.setFieldLayout(QStringLiteral("CODE;ftString;10;NAME;ftString;40;QTY;ftInteger;0;NOTE;ftString;"));
    }
    QCOMPARE(ds.Active(), open);
    Tfrm_TMAS form(&ds);
    QLineEdit *added = form.addEdit(field, QStringLiteral("Caption"));
    auto *own = new QLineEdit(&form);
    if (ownLength > 0)
        own->setMaxLength(ownLength);
    form.bindControl(own, field);
    QCOMPARE(field_link_of(own)->fieldName(), field);
    QCOMPARE(own->maxLength(), expected);
    if (ownLength == 0)
        QCOMPARE(added->maxLength(), expected);
}

QTEST_MAIN(tst_zdtlmas)
#include "tst_zdtlmas.moc"
