/*
 * Runs the edit screen for one month of the fiscal calendar. The screen shows the fiscal year and
 * period in combos, the lock flag in a checkbox, and a label giving the document dates the month
 * covers. On insert the year and period can be chosen, and the calendar month (TRANYEAR) is
 * derived from them when the row is posted. On edit they are fixed, and the row's LASTUPDATE is
 * kept to check the workstation clock at post time. The two day-status strings are read into 32
 * hidden checkboxes each when the screen is prepared, and written back from them on every post, so
 * an edit leaves them as they were.
 */
#include "shell/zperddtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/date_routines.h"
#include "framework/ui_language.h"
#include "framework/widget_helpers.h"
#include "shell/period_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// Creates 32 numbered checkboxes in an 8-column grid on a panel that is never shown. Box i sits at
// row i/8, column i%8; for example, box 10 (i = 9) is at row 1, column 1. The boxes come back in
// day order, which is the order show_boxes and boxes_text rely on.
QList<QCheckBox *> hidden_day_boxes(QWidget *parent, const QString &name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    auto *grid = new QGridLayout(panel);
    QList<QCheckBox *> boxes;
    for (int i = 0; i < 32; ++i) {
        auto *box = new QCheckBox(QString::number(i + 1), panel);
        box->setObjectName(name + QString::number(i + 1));
        grid->addWidget(box, i / 8, i % 8);
        boxes << box;
    }
    panel->setVisible(false);
    return boxes;
}

void show_boxes(const QList<QCheckBox *> &boxes, const QString &status)
{
    // closed_day_boxes must return at least as many flags as there are boxes (32). Each box takes
    // the flag at its own index.
    const QList<bool> ticks = closed_day_boxes(status);
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(ticks.at(i));
}

QString boxes_text(const QList<QCheckBox *> &boxes)
{
    QList<bool> ticks;
    for (QCheckBox *box : boxes)
        ticks << box->isChecked();
    // Reading the same boxes back through day_status_text rebuilds the status string, so an
    // unchanged screen writes back the string it loaded.
    return day_status_text(ticks);
}

// Shows the row's value; nothing is written back to the row.
void select_text(QComboBox *combo, const QString &text)
{
    const QSignalBlocker quiet(combo);
    // If the text is not in the list, findText gives -1 and the combo shows no selection. Blocking
    // the signals keeps showMonthDays from running on each change.
    combo->setCurrentIndex(combo->findText(text));
}

} // namespace

Tfrm_zperddtl::Tfrm_zperddtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(caption_by_language(QStringLiteral("Period  Control"), QStringLiteral("会计期间")));
    setMasterDataSet(zdm_master->cds_period);
    DBCBox_Year = new QComboBox(Panel_master);
    DBCBox_Year->setObjectName(QStringLiteral("DBCBox_Year"));
    // The Year combo is bound to ACCOUNTYEAR, but its items are refilled for each record in
    // Prepare_screen.
    bindControl(DBCBox_Year, QStringLiteral("ACCOUNTYEAR"));
    masterLayout()->addRow(caption_by_language(QStringLiteral("Year"), QStringLiteral("会计年度")),
                           DBCBox_Year);
    DBCBox_Month = new QComboBox(Panel_master);
    DBCBox_Month->setObjectName(QStringLiteral("DBCBox_Month"));
    for (int m = 1; m <= 12; ++m)
        DBCBox_Month->addItem(QString::number(m));
    bindControl(DBCBox_Month, QStringLiteral("ACCOUNTPERIOD"));
    masterLayout()->addRow(caption_by_language(QStringLiteral("Period"), QStringLiteral("期间")),
                           DBCBox_Month);
    DBCB_ISLOCKED = addCheck(QStringLiteral("ISLOCKED"), QStringLiteral("锁定"));
    DBCB_ISLOCKED->setObjectName(QStringLiteral("DBCB_ISLOCKED"));
    auto *note =
        new QLabel(QStringLiteral("注意: 打钩为锁定，锁定后不可以新增和修改此月份的数据"), Panel_master);
    note->setObjectName(QStringLiteral("LabelNote"));
    masterLayout()->addRow(note);
    // A month's documents are those dated from the day after the month before's cut-off on: the lock
    // of a month does not cover its own last days.
    LabelDays = new QLabel(Panel_master);
    LabelDays->setObjectName(QStringLiteral("LabelDays"));
    masterLayout()->addRow(LabelDays);
    for (QComboBox *combo : {DBCBox_Year, DBCBox_Month})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { showMonthDays(); });
    TradingDays = hidden_day_boxes(Panel_master, QStringLiteral("TradingDay"));
    AccountDays = hidden_day_boxes(Panel_master, QStringLiteral("AccountDay"));
    InsertFocusControl = DBCBox_Year;
    // A new month starts in the year combo. An existing month can only change its lock, so editing
    // starts in the lock checkbox.
    EditFocusControl = DBCB_ISLOCKED;
}

void Tfrm_zperddtl::Prepare_screen()
{
    show_boxes(TradingDays, masterText(QStringLiteral("TRADINGMONTHSTATUS")));
    show_boxes(AccountDays, masterText(QStringLiteral("ACCOUNTMONTHSTATUS")));
    const int thisYear = QDate::currentDate().year();
    // With current year Y, the list is rebuilt as Y-20 to Y+20 (41 entries). Signals stay blocked
    // meanwhile, so the clear and the adds do not fire showMonthDays on a half-built list. The
    // earlier blocked state is restored rather than forced off.
    const bool wasBlocked = DBCBox_Year->blockSignals(true);
    DBCBox_Year->clear();
    for (int y = thisYear - 20; y <= thisYear + 20; ++y)
        DBCBox_Year->addItem(QString::number(y));
    DBCBox_Year->blockSignals(wasBlocked);
    TdbOClientDataset *ds = MasterDataSet();
    // An insert defaults to the current year and month and starts locked. Any other state disables
    // both combos, because year and period identify the month and must not change.
    if (DtlStatus == doInsert) {
        set_control_enabled(DBCBox_Year, true);
        set_control_enabled(DBCBox_Month, true);
        ds->FieldByName(QStringLiteral("ACCOUNTYEAR"))->setValue(thisYear);
        ds->FieldByName(QStringLiteral("ACCOUNTPERIOD"))->setValue(QDate::currentDate().month());
        ds->FieldByName(QStringLiteral("ISLOCKED"))->setAsString(QStringLiteral("Y"));
    } else {
        set_control_enabled(DBCBox_Year, false);
        set_control_enabled(DBCBox_Month, false);
        if (DtlStatus == doEdit)
            m_lastUpdate = ds->FieldByName(QStringLiteral("LASTUPDATE"))->asDateTime();
    }
    select_text(DBCBox_Year, masterText(QStringLiteral("ACCOUNTYEAR")));
    select_text(DBCBox_Month, masterText(QStringLiteral("ACCOUNTPERIOD")));
    showMonthDays();
}

void Tfrm_zperddtl::showMonthDays()
{
    // tranYear stays empty when nothing can be derived. The empty value then leads to the cleared
    // label below.
    QString tranYear;
    if (DtlStatus == doInsert) {
        // the month the row will get when it is saved
        const int year = DBCBox_Year->currentText().toInt();
        const int period = DBCBox_Month->currentText().toInt();
        try {
            if (year > 0 && period >= 1 && period <= 12)
                tranYear = fiscal_year_months(year).at(period - 1).tranYear;
        } catch (const AppError &) {
            // no fiscal start month yet: the save says so; the screen shows no days meanwhile
        }
    } else {
        tranYear = masterText(QStringLiteral("TRANYEAR"));
    }
    const BusinessMonthDays days = business_month_days(tranYear);
    // An invalid first day means no dates are known for the month, so no stale range from another
    // month is left on screen.
    if (!days.first.isValid()) {
        LabelDays->clear();
        return;
    }
    const QString format = QStringLiteral("yyyy/MM/dd");
    LabelDays->setText(text_by_language(QStringLiteral("%1 月份的单据日期: %2 至 %3"),
                                        QStringLiteral("Documents of %1: dated %2 to %3"))
                           .arg(tranYear, days.first.toString(format), days.last.toString(format)));
}

void Tfrm_zperddtl::DtlBeforePost()
{
    Tfrm_zdtlmas::DtlBeforePost();
    focus_next_control(this);
    TdbOClientDataset *ds = MasterDataSet();
    // The row was stamped by the server: a workstation whose clock now reads earlier has been set back,
    // and the dates it gives new documents cannot be trusted.
    if (DtlStatus == doEdit && m_lastUpdate.isValid() && QDateTime::currentDateTime() < m_lastUpdate)
        raise_error(QStringLiteral(
            "错误:您的电脑日期时间好像不对,请与管理员联系(当前日期时间小于最后修改日期时间)!"));
    if (ds->State() == TDataSetState::dsInsert) {
        const int year = ds->FieldByName(QStringLiteral("ACCOUNTYEAR"))->asInteger();
        const int period = ds->FieldByName(QStringLiteral("ACCOUNTPERIOD"))->asInteger();
        // Years up to 1999 are refused, so 2000 is the lowest year accepted. Periods must be 1 to
        // 12, which also keeps the at(period - 1) below inside the twelve months.
        if (year <= 1999 || period <= 0 || period > 12)
            raise_error(QStringLiteral("错误:请输入正确的日期 年月!"));
        // the period's calendar month follows the fiscal year's start month
        const QString tranYear = fiscal_year_months(year).at(period - 1).tranYear;
        // TRANYEAR is written before the duplicate check, which searches on this derived month
        // rather than on the fiscal year and period.
        ds->FieldByName(QStringLiteral("TRANYEAR"))->setAsString(tranYear);
        if (period_month_exists(ds->Connection(), tranYear))
            raise_error(QStringLiteral("该年月已经存在,不能重复!"));
    }
    // Both day strings are written on every post, insert or edit, from the hidden boxes filled in
    // Prepare_screen.
    ds->FieldByName(QStringLiteral("TRADINGMONTHSTATUS"))->setAsString(boxes_text(TradingDays));
    ds->FieldByName(QStringLiteral("ACCOUNTMONTHSTATUS"))->setAsString(boxes_text(AccountDays));
}

#include "moc_zperddtl.cpp"
