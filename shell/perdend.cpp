/*
 * Builds the period-end window and runs month ends and year ends from it; the parsing, checks and
 * server requests live in period_rules. The constructor lays out a month group with a YYYYMM edit
 * and a year group with a fiscal-year edit and a month-end check box, each group with its own
 * button. A processing label below them shows only while requests run. SetupForm fills both edits
 * from KeyValue. Each click parses the input and asks the user to confirm, then calls
 * run_month_end or run_year_end; a refusal from these raises out of the click handler.
 */
#include "shell/perdend.h"

#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/date_routines.h"
#include "framework/error_guard.h"
#include "framework/ui_language.h"
#include "shell/period_rules.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

Tfrm_perdend::Tfrm_perdend(QWidget *parent)
    : Tfrm_zlst3(parent)
{
    setWindowTitle(caption_by_language(QStringLiteral("Period End"), QStringLiteral("月结/年结")));
    // The OK button starts disabled; both actions run from their own buttons.
    SetEnableOKBtn(false);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);

    auto *monthGroup =
        new QGroupBox(caption_by_language(QStringLiteral(" Month End "), QStringLiteral(" 月结 ")), body);
    auto *monthRow = new QHBoxLayout(monthGroup);
    monthRow->addWidget(
        new QLabel(caption_by_language(QStringLiteral("Month"), QStringLiteral("月份")), monthGroup));
    EditMonth = new QLineEdit(monthGroup);
    EditMonth->setObjectName(QStringLiteral("EditMonth"));
    // Six characters, the YYYYMM text that month_of_text reads.
    EditMonth->setMaxLength(6);
    monthRow->addWidget(EditMonth);
    monthRow->addWidget(
        new QLabel(caption_by_language(QStringLiteral("(yyyymm)"), QStringLiteral("(年月)")), monthGroup));
    btn_monthend = new QToolButton(monthGroup);
    btn_monthend->setObjectName(QStringLiteral("btn_monthend"));
    btn_monthend->setText(caption_by_language(QStringLiteral("Month End"), QStringLiteral("月结")));
    monthRow->addWidget(btn_monthend);
    layout->addWidget(monthGroup);

    layout->addWidget(new QLabel(caption_by_language(QStringLiteral("OR"), QStringLiteral("或")), body));

    auto *yearGroup =
        new QGroupBox(caption_by_language(QStringLiteral(" Year End "), QStringLiteral(" 年结 ")), body);
    auto *yearRow = new QHBoxLayout(yearGroup);
    yearRow->addWidget(new QLabel(
        caption_by_language(QStringLiteral("Fiscal Year"), QStringLiteral("会计年度")), yearGroup));
    EditYear = new QLineEdit(yearGroup);
    EditYear->setObjectName(QStringLiteral("EditYear"));
    EditYear->setMaxLength(4);
    yearRow->addWidget(EditYear);
    yearRow->addWidget(
        new QLabel(caption_by_language(QStringLiteral("(yyyy)"), QStringLiteral("(年)")), yearGroup));
    CheckMonthEnd = new QCheckBox(
        caption_by_language(QStringLiteral("Do month end"), QStringLiteral("同时做月结")), yearGroup);
    CheckMonthEnd->setObjectName(QStringLiteral("CheckMonthEnd"));
    yearRow->addWidget(CheckMonthEnd);
    btn_yearend = new QToolButton(yearGroup);
    btn_yearend->setObjectName(QStringLiteral("btn_yearend"));
    btn_yearend->setText(caption_by_language(QStringLiteral("Year End"), QStringLiteral("年结")));
    yearRow->addWidget(btn_yearend);
    layout->addWidget(yearGroup);

    ani_process =
        new QLabel(caption_by_language(QStringLiteral("Processing..."), QStringLiteral("处理中...")), body);
    ani_process->setObjectName(QStringLiteral("ani_process"));
    // Hidden until runMonthEnd or btn_yearendClick shows it.
    ani_process->setVisible(false);
    layout->addWidget(ani_process);
    setClientBody(body);

    connect(btn_monthend, &QToolButton::clicked, this, guarded(this, [this] { btn_monthendClick(); }));
    connect(btn_yearend, &QToolButton::clicked, this, guarded(this, [this] { btn_yearendClick(); }));
}

void Tfrm_perdend::SetupForm()
{
    // A KeyValue of "202403" gives the month edit "202403" and the year edit "2024".
    EditMonth->setText(KeyValue.trimmed());
    EditYear->setText(KeyValue.trimmed().left(4));
}

void Tfrm_perdend::runMonthEnd(int year, int month)
{
    ani_process->setVisible(true);
    // Lets the label paint before the blocking request; user input is held back, so a click cannot
    // start another run inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Hides the label on return, and also when run_month_end raises.
    auto hide = qScopeGuard([this] { ani_process->setVisible(false); });
    run_month_end(year, month);
    // Reached only after success; year 2024 and month 3 give "2024/3", because the month is not
    // padded.
    SetStatusText(PanelMsg, text_by_language(QStringLiteral("年月: %1/%2 处理成功"),
                                             QStringLiteral("Year: %1/%2 is Processed successfully"))
                                .arg(year)
                                .arg(month));
}

void Tfrm_perdend::btn_monthendClick()
{
    int year = 0;
    int month = 0;
    // Bad text such as "202413" raises here, before any question is asked and before ProcessedFlag
    // is touched.
    month_of_text(EditMonth->text(), year, month);
    // Sets ProcessedFlag on every way out after a good parse: Yes, Cancel, or a month end that
    // raises.
    auto processed = qScopeGuard([this] { ProcessedFlag = QStringLiteral("Y"); });
    if (ask_yes_cancel(text_by_language(QStringLiteral("处理 %1 年 %2 月吗?"),
                                        QStringLiteral("Process Year %1 Month:%2 ?"))
                           .arg(year)
                           .arg(month),
                       false)
        == mrYes)
        runMonthEnd(year, month);
}

void Tfrm_perdend::btn_yearendClick()
{
    // Unlike the month end, this asks first and parses afterwards, so a bad year is reported after
    // the user confirms.
    if (ask_yes_cancel(text_by_language(QStringLiteral("你确定要做年结吗?"),
                                        QStringLiteral("Are you sure to do the Year End?")),
                       false)
        != mrYes)
        return;
    // Only a whole-number check; the year's range is left to the server.
    const int fiscalYear =
        whole_year(EditYear->text(), text_by_language(QStringLiteral("错误:年度输入错误 !"),
                                                      QStringLiteral("Input Year Error")));
    ani_process->setVisible(true);
    // Hides the label on every way out, including a raise from any of the month ends.
    auto hide = qScopeGuard([this] { ani_process->setVisible(false); });
    if (CheckMonthEnd->isChecked()) {
        // Periods 1 to 12 are turned into calendar months and closed in order; a refusal stops the
        // loop, so the months already closed stay closed and the year end is not run.
        for (int period = 1; period <= 12; ++period) {
            int year = 0;
            int month = 0;
            fiscal_period_to_month(fiscalYear, period, year, month);
            runMonthEnd(year, month);
        }
    }
    run_year_end(fiscalYear);
    SetStatusText(PanelMsg, text_by_language(QStringLiteral("%1 年结处理成功"),
                                             QStringLiteral("Year End for %1 is Processed successfully"))
                                .arg(fiscalYear));
    // Set only after the year end succeeds; a Cancel or a refusal leaves the flag as it was.
    ProcessedFlag = QStringLiteral("Y");
}

#include "moc_perdend.cpp"
