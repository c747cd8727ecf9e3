/*
 * Qt Test cases for the edit controls TKWCurrencyEdit and TKWDateEdit, their data-bound TKWDB
 * variants, bind_field links on plain Qt widgets, format_float, and a dialog built on
 * Tfrm_zsimple. fillItems builds a two-row in-memory table, and BoundScreen binds one control per
 * field in a shown, active window, because the cases type keys and move focus. The cases check
 * that controls follow the current record, that typing starts an edit and writes the field when
 * focus leaves or Return is pressed, and that refused values raise an error box through
 * MessageBoxAnswerer and leave the field as it was. init resets the global date format before each
 * case.
 */
#include "framework/kwedits.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/display_format.h"
#include "framework/field_link.h"
#include "framework/form_registry.h"
#include "framework/zsimple.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Values are written with Field(i) by position, so each row list must follow the AddFieldDef
// order. CODE is made read-only only after the rows are posted, and First leaves the cursor on A1
// so bound controls start there.
void fillItems(TdbOClientDataset &ds)
{
    ds.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
    ds.AddFieldDef(QStringLiteral("NAME"), TFieldType::ftString, 40);
    ds.AddFieldDef(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    ds.AddFieldDef(QStringLiteral("DAY"), TFieldType::ftDate);
    ds.AddFieldDef(QStringLiteral("FLAG"), TFieldType::ftString, 1);
    ds.CreateDataSet();
    const QList<QVariantList> rows{{"A1", "bolt", 1234.5, QDate(2026, 1, 2), "Y"},
                                   {"A2", "nut", -3.0, QVariant(), "N"}};
    for (const QVariantList &row : rows) {
        ds.Append();
        for (int i = 0; i < row.size(); ++i)
            ds.Field(i)->setValue(row.at(i));
        ds.Post();
    }
    ds.FieldByName(QStringLiteral("CODE"))->setReadOnly(true);
    ds.First();
}

// A screen with bound controls, as the record and document screens build them.
struct BoundScreen
{
    // Every widget is parented to window, which owns them. The window must be active for keyClicks
    // and setFocus to reach the controls; a window that fails to activate only logs a warning
    // instead of failing the constructor.
    BoundScreen(TdbOClientDataset *ds)
    {
        auto *layout = new QVBoxLayout(&window);
        code = new QLineEdit(&window);
        name = new QLineEdit(&window);
        amount = new TKWDBCurrencyEdit(&window);
        day = new TKWDBDateEdit(&window);
        flag = new QCheckBox(QStringLiteral("Flag"), &window);
        for (QWidget *w :
             {static_cast<QWidget *>(code), static_cast<QWidget *>(name), static_cast<QWidget *>(amount),
              static_cast<QWidget *>(day), static_cast<QWidget *>(flag)})
            layout->addWidget(w);
        bind_field(code, ds, QStringLiteral("CODE"));
        bind_field(name, ds, QStringLiteral("NAME"));
        amount->setDataField(ds, QStringLiteral("AMOUNT"));
        day->setDataField(ds, QStringLiteral("DAY"));
        bind_field(flag, ds, QStringLiteral("FLAG"));
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
    }
    QWidget window;
    QLineEdit *code;
    QLineEdit *name;
    TKWDBCurrencyEdit *amount;
    TKWDBDateEdit *day;
    QCheckBox *flag;
};

// The btn_okClick override runs the base save first and only then reads the bound field.
// amountAtSave therefore shows whether the base class wrote the value still being typed into the
// field.
class Tfrm_itemdlg : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_itemdlg(QWidget *parent = nullptr)
        : Tfrm_zsimple(parent)
    {
        auto *layout = new QVBoxLayout(clientArea());
        amount = new TKWDBCurrencyEdit(clientArea());
        layout->addWidget(amount);
    }
    void btn_okClick() override
    {
        Tfrm_zsimple::btn_okClick();
        amountAtSave = amount->fieldLink()->field()->asFloat();
        accept();
    }
    TKWDBCurrencyEdit *amount;
    double amountAtSave = 0;
};

} // namespace

class tst_kwedits : public QObject
{
    Q_OBJECT

private slots:
    // Resets the global date format before every case, since dateEdit and typedDates change it.
    void init() { rvglobal1().setRptDateFormat(QStringLiteral("yyyy/mm/dd")); }
    void numberFormats_data();
    void numberFormats();
    void currencyEdit_data();
    void currencyEdit();
    void currencyEditTyping();
    void dateEdit();
    void typedDates_data();
    void typedDates();
    void controlsFollowTheDataset();
    void typingWritesTheField();
    void refusedValueShowsMessageAndRestores();
    void saveOfDialogPostsPendingEdit();
};

// In these patterns "," groups thousands, 0 is a required digit and # an optional one. A section
// after ";" formats negatives. -0.001 rounds to 0.00 and loses its sign, 1.23456 fills the two
// optional decimals as 1.2346, and -2.0 drops them to -2.00.
void tst_kwedits::numberFormats_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("count") << "#,##0" << 1234567.0 << "1,234,567";
    QTest::newRow("plain two decimals") << "###0.00" << 1234.5 << "1234.50";
    QTest::newRow("grouped negative") << "#,##0.00" << -98765.432 << "-98,765.43";
    QTest::newRow("rounds to zero without sign") << "#,##0.00" << -0.001 << "0.00";
    QTest::newRow("optional decimals") << ",0.00##;-,0.00##" << 1.23456 << "1.2346";
    QTest::newRow("optional decimals dropped") << ",0.00##;-,0.00##" << -2.0 << "-2.00";
    QTest::newRow("general") << "" << 0.125 << "0.125";
}

void tst_kwedits::numberFormats()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(format_float(pattern, value), text);
}

void tst_kwedits::currencyEdit_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1234.5") << 1234.5 << "1,234.50";
    QTest::newRow("-3") << -3.0 << "-3.00";
    QTest::newRow("millions") << 1234567.891 << "1,234,567.89";
}

// A fresh edit holds 0 shown as "0.00" with two decimals, right alignment and the grouped currency
// format. setValue reformats at once, so 1234567.891 shows as 1,234,567.89.
void tst_kwedits::currencyEdit()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    TKWCurrencyEdit edit;
    QCOMPARE(edit.value(), 0.0);
    QCOMPARE(edit.text(), QStringLiteral("0.00"));
    QCOMPARE(edit.decimals(), 2);
    QVERIFY(edit.alignment() & Qt::AlignRight);
    QCOMPARE(edit.DisplayFormat(), QStringLiteral(",0.00;-,0.00"));
    edit.setValue(value);
    QCOMPARE(edit.text(), text);
}

// Typed text may include the group separator. Return commits the value, and the edit then
// redisplays it in its own format, turning 1234.5 into 1,234.50.
void tst_kwedits::currencyEditTyping()
{
    TKWCurrencyEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1,234.5"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.value(), 1234.5);
    QCOMPARE(edit.text(), QStringLiteral("1,234.50"));
    // A third decimal is not taken.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("7.125"));
    QTest::keyClick(&edit, Qt::Key_Return);
    // The 5 after 7.12 is refused as a keystroke rather than rounded, so the value is 7.12 and not
    // 7.13.
    QCOMPARE(edit.value(), 7.12);
}

// With dd/mm/yyyy, 7 March 2026 shows as 07/03/2026. clear leaves an empty edit whose text is
// blank once trimmed. The focus check uses QTRY_VERIFY because the focus change may be delivered
// after keyClick returns.
void tst_kwedits::dateEdit()
{
    rvglobal1().setRptDateFormat(QStringLiteral("dd/mm/yyyy"));
    TKWDateEdit edit;
    QCOMPARE(edit.height(), 23);
    QCOMPARE(edit.font().pixelSize(), 13);
    QCOMPARE(edit.calendarWidget()->locale().language(), QLocale::English);
    QCOMPARE(edit.calendarWidget()->firstDayOfWeek(), Qt::Monday);
    edit.setDate(QDate(2026, 3, 7));
    QCOMPARE(edit.text(), QStringLiteral("07/03/2026"));
    edit.clear();
    QVERIFY(edit.isEmpty());
    QCOMPARE(edit.text().trimmed(), QString());

    // Tab in the day leaves for the next control instead of moving on to the month.
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *date = new TKWDateEdit(&form);
    auto *next = new QLineEdit(&form);
    layout->addWidget(date);
    layout->addWidget(next);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    date->setDate(QDate(2026, 3, 7));
    date->setFocus();
    date->setCurrentSectionIndex(0);
    QTest::keyClick(date, Qt::Key_Tab);
    QTRY_VERIFY(next->hasFocus());
    QCOMPARE(date->date(), QDate(2026, 3, 7));
}

// Each row gives the system date format, the session language, how focus enters the edit, the keys
// typed, and the stored date expected. An invalid expected date means the entry is refused and the
// field keeps 2026/01/02. Error messages name the offending day or month.
void tst_kwedits::typedDates_data()
{
    QTest::addColumn<QString>("format");   // the system's date format
    QTest::addColumn<QString>("language"); // the session's
    QTest::addColumn<QString>("entry");    // how the focus came into the edit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored"); // invalid: refused, the field keeps what it had
    QTest::addColumn<QString>("message");
    const QString ymd = QStringLiteral("yyyy/mm/dd");
    const QString E = QStringLiteral("E");
    const QString C = QStringLiteral("C");
    const QString tab = QStringLiteral("Tab");
    QTest::newRow("with the separator shown")
        << ymd << E << tab << "2026/02/15" << QDate(2026, 2, 15) << QString();
    QTest::newRow("with dashes") << ymd << E << tab << "2026-02-15" << QDate(2026, 2, 15) << QString();
    QTest::newRow("with dots, short parts")
        << ymd << E << tab << "2026.3.4" << QDate(2026, 3, 4) << QString();
    QTest::newRow("with single digits and slashes")
        << ymd << E << tab << "2026/2/5" << QDate(2026, 2, 5) << QString();
    QTest::newRow("without separators") << ymd << E << tab << "20260215" << QDate(2026, 2, 15) << QString();
    QTest::newRow("day first") << "dd/mm/yyyy" << E << tab << "15/02/2026" << QDate(2026, 2, 15) << QString();
    QTest::newRow("30 February") << ymd << E << tab << "2026/02/30" << QDate() << "Invalid date, day 30";
    QTest::newRow("29 February of a common year")
        << ymd << E << tab << "2026/02/29" << QDate() << "Invalid date, day 29";
    // 2028 is a leap year, so 29 February is accepted there but refused in 2026.
    QTest::newRow("29 February of a leap year")
        << ymd << E << tab << "2028/02/29" << QDate(2028, 2, 29) << QString();
    QTest::newRow("month 13") << ymd << E << tab << "2026/13/01" << QDate() << "Invalid date, month 13";
    QTest::newRow("a year cut short") << ymd << E << tab << "26" << QDate() << "Invalid date: 26/01/02";
    // Shift+Tab lands in the last part, a click in the part clicked: the first digit still starts the
    // whole date.
    for (const QString &entry : {QStringLiteral("Shift+Tab"), QStringLiteral("click in the day"),
                                 QStringLiteral("click in the month")}) {
        QTest::addRow("%s, dashes", qPrintable(entry))
            << ymd << E << entry << "2025-03-07" << QDate(2025, 3, 7) << QString();
        QTest::addRow("%s, no separators", qPrintable(entry))
            << ymd << E << entry << "20250307" << QDate(2025, 3, 7) << QString();
        QTest::addRow("%s, 30 February", qPrintable(entry))
            << ymd << E << entry << "2025.02.30" << QDate() << "Invalid date, day 30";
    }
    // A Chinese session is told in Chinese.
    QTest::newRow("Chinese: 30 February") << ymd << C << tab << "2026/02/30" << QDate() << "日期无效, 日 30";
    QTest::newRow("Chinese: month 13") << ymd << C << "Shift+Tab"
                                       << "2026/13/01" << QDate() << "日期无效, 月 13";
    QTest::newRow("Chinese: a year cut short") << ymd << C << tab << "26" << QDate() << "日期无效: 26/01/02";
}

// The Tdm_master1 object carries the session language used for the error text. MessageBoxAnswerer
// records each box shown instead of letting it block. BEFORE and NEXT flank the date edit so that
// Tab and Shift+Tab have somewhere to come from and go to.
void tst_kwedits::typedDates()
{
    QFETCH(QString, format);
    QFETCH(QString, language);
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    QFETCH(QString, message);
    Tdm_master1 dm;
    dm.LanguageID = language;
    rvglobal1().setRptDateFormat(format);
    TdbOClientDataset ds;
    fillItems(ds); // DAY holds 2026/01/02
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *before = new QLineEdit(&form);
    auto *day = new TKWDBDateEdit(&form);
    auto *next = new QLineEdit(&form);
    layout->addWidget(before);
    layout->addWidget(day);
    layout->addWidget(next);
    day->setDataField(&ds, QStringLiteral("DAY"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    MessageBoxAnswerer boxes;
    if (entry == QLatin1String("Tab")) {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    } else if (entry == QLatin1String("Shift+Tab")) {
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        // A click at the right end of the text (the day) or in its middle (the month).
        before->setFocus();
        QLineEdit *text = day->findChild<QLineEdit *>();
        const QRect r = text->rect();
        const bool inDay = entry.endsWith(QLatin1String("day"));
        const QFontMetrics fm(text->font());
        // The x position is the advance of the text up to the last day digit, or up to the second
        // month digit, plus 3 pixels. With the field showing 2026/01/02, that lands inside the day
        // or the month section.
        const int x =
            fm.horizontalAdvance(inDay ? QStringLiteral("2026/01/0") : QStringLiteral("2026/0")) + 3;
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(x, r.center().y()));
        QCOMPARE(day->currentSection(), inDay ? QDateTimeEdit::DaySection : QDateTimeEdit::MonthSection);
    }
    QTRY_VERIFY(day->hasFocus());
    QTest::keyClicks(day, typed);
    // Tab takes the date into the field; a refused one is not left behind
    QTest::keyClick(day, Qt::Key_Tab);
    // Checks that no separator keystroke leaked into the next control when Tab moved focus on.
    QVERIFY2(!next->text().contains(QLatin1Char('/')), "a separator went into the next control");
    const QDate field = ds.FieldByName(QStringLiteral("DAY"))->asDate();
    if (stored.isValid()) {
        QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.shown().value(0).text));
        QCOMPARE(field, stored);
        QTRY_VERIFY(next->hasFocus());
    } else {
        QVERIFY(!boxes.shown().isEmpty());
        QCOMPARE(boxes.shown().first().text, message);
        QCOMPARE(boxes.shown().first().kind, mkError);
        // nothing near the typed date was taken in its place
        QCOMPARE(field, QDate(2026, 1, 2));
        QCOMPARE(day->date(), QDate(2026, 1, 2));
    }
    // Clears the date format so this case leaves the global setting empty; init sets it again for
    // the next case.
    rvglobal1().setRptDateFormat(QString());
}

// The controls show the current record and follow Next: on row A2 the null date leaves the date
// edit empty and "N" unticks the box. Values the program posts appear at once, and Close empties
// the controls.
void tst_kwedits::controlsFollowTheDataset()
{
    TdbOClientDataset ds;
    fillItems(ds);
    BoundScreen screen(&ds);
    QCOMPARE(screen.code->text(), QStringLiteral("A1"));
    QVERIFY(screen.code->isReadOnly());
    QVERIFY(!screen.name->isReadOnly());
    QCOMPARE(screen.name->text(), QStringLiteral("bolt"));
    QCOMPARE(screen.amount->text(), QStringLiteral("1,234.50"));
    QCOMPARE(screen.day->date(), QDate(2026, 1, 2));
    QVERIFY(screen.flag->isChecked());

    ds.Next();
    QCOMPARE(screen.name->text(), QStringLiteral("nut"));
    QCOMPARE(screen.amount->text(), QStringLiteral("-3.00"));
    QVERIFY(screen.day->isEmpty()); // null date
    QVERIFY(!screen.flag->isChecked());
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);

    // Values set by the program show at once.
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("washer"));
    ds.Post();
    QCOMPARE(screen.name->text(), QStringLiteral("washer"));
    ds.Close();
    QCOMPARE(screen.name->text(), QString());
}

// Typing puts the dataset into edit at the first key but writes nothing to the field until focus
// leaves the control. The currency edit writes on Return. The tick box maps Y to N, and a cleared
// date becomes null. FieldValue takes a 0-based row and column, so (0, 1) is NAME of A1.
void tst_kwedits::typingWritesTheField()
{
    MessageBoxAnswerer answers;
    TdbOClientDataset ds;
    fillItems(ds);
    BoundScreen screen(&ds);

    screen.name->setFocus();
    screen.name->selectAll();
    QTest::keyClicks(screen.name, QStringLiteral("screw"));
    QCOMPARE(ds.State(), TDataSetState::dsEdit); // typing begins the edit
    QCOMPARE(ds.FieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("bolt"));

    screen.amount->setFocus(); // leaving the edit writes the field
    QCOMPARE(ds.FieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("screw"));
    screen.amount->selectAll();
    QTest::keyClicks(screen.amount, QStringLiteral("99.5"));
    QTest::keyClick(screen.amount, Qt::Key_Return);
    QCOMPARE(ds.FieldByName(QStringLiteral("AMOUNT"))->asFloat(), 99.5);

    // Clicks 6 pixels from the left edge, where the tick indicator is drawn, at half the box's
    // height.
    QTest::mouseClick(screen.flag, Qt::LeftButton, {}, QPoint(6, screen.flag->height() / 2));
    QCOMPARE(ds.FieldByName(QStringLiteral("FLAG"))->asString(), QStringLiteral("N"));

    screen.day->setFocus();
    screen.day->clear();
    screen.name->setFocus();
    QVERIFY(ds.FieldByName(QStringLiteral("DAY"))->isNull());

    ds.Post();
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QCOMPARE(ds.FieldValue(0, 1).toString(), QStringLiteral("screw"));
    QCOMPARE(ds.FieldValue(0, 2).toDouble(), 99.5);
    QCOMPARE(ds.FieldValue(0, 4).toString(), QStringLiteral("N"));
    QVERIFY(answers.shown().isEmpty());

    // A cancelled edit puts the stored values back into the controls.
    screen.name->setFocus();
    QTest::keyClicks(screen.name, QStringLiteral("xyz"));
    screen.amount->setFocus();
    ds.Cancel();
    QCOMPARE(screen.name->text(), QStringLiteral("screw"));
}

// A plain QLineEdit bound to the float field shows the raw value 1234.5, without the currency
// format. Typing abc and pressing Return raises one error box quoting the text, leaves the field
// unchanged and puts the old text back into the edit.
void tst_kwedits::refusedValueShowsMessageAndRestores()
{
    MessageBoxAnswerer answers;
    TdbOClientDataset ds;
    fillItems(ds);
    BoundScreen screen(&ds);
    auto *text = new QLineEdit(&screen.window);
    screen.window.layout()->addWidget(text);
    bind_field(text, &ds, QStringLiteral("AMOUNT"));
    QCOMPARE(text->text(), QStringLiteral("1234.5"));

    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("abc"));
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().kind, mkError);
    QVERIFY2(answers.last_text().contains(QStringLiteral("abc")), qPrintable(answers.last_text()));
    QCOMPARE(ds.FieldByName(QStringLiteral("AMOUNT"))->asFloat(), 1234.5);
    QCOMPARE(text->text(), QStringLiteral("1234.5"));
}

// The answerer replies Yes to any box the save raises. The typed 42 has not been committed by
// Return or by focus leaving, so the dialog's save path itself must write it before btn_okClick
// reads the field.
void tst_kwedits::saveOfDialogPostsPendingEdit()
{
    MessageBoxAnswerer answers(mrYes);
    TdbOClientDataset ds;
    fillItems(ds);
    std::unique_ptr<Tfrm_itemdlg> dialog(make_form<Tfrm_itemdlg>());
    dialog->amount->setDataField(&ds, QStringLiteral("AMOUNT"));
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    dialog->amount->setFocus();
    dialog->amount->selectAll();
    QTest::keyClicks(dialog->amount, QStringLiteral("42"));
    // Ctrl+Enter while the amount is still being typed: the save sees the typed value.
    QTest::keyClick(dialog->amount, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->amountAtSave, 42.0);
}

// Generates main() for this file's test class; the moc include supplies the meta-object code for
// the Q_OBJECT classes declared here.
QTEST_MAIN(tst_kwedits)
#include "tst_kwedits.moc"
