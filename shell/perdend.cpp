#include "shell/perdend.h"

#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/date_routines.h"
#include "framework/error_guard.h"
#include "shell/zperddtl_rules.h"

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
    setWindowTitle(QStringLiteral("Period End"));
    SetEnableOKBtn(false);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);

    auto *monthGroup = new QGroupBox(QStringLiteral(" Month End "), body);
    auto *monthRow = new QHBoxLayout(monthGroup);
    monthRow->addWidget(new QLabel(QStringLiteral("Month"), monthGroup));
    EditMonth = new QLineEdit(monthGroup);
    EditMonth->setObjectName(QStringLiteral("EditMonth"));
    EditMonth->setMaxLength(6);
    monthRow->addWidget(EditMonth);
    monthRow->addWidget(new QLabel(QStringLiteral("(yyyymm)"), monthGroup));
    btn_monthend = new QToolButton(monthGroup);
    btn_monthend->setObjectName(QStringLiteral("btn_monthend"));
    btn_monthend->setText(QStringLiteral("Month End"));
    monthRow->addWidget(btn_monthend);
    layout->addWidget(monthGroup);

    layout->addWidget(new QLabel(QStringLiteral("OR"), body));

    auto *yearGroup = new QGroupBox(QStringLiteral(" Year End "), body);
    auto *yearRow = new QHBoxLayout(yearGroup);
    yearRow->addWidget(new QLabel(QStringLiteral("Fiscal Year"), yearGroup));
    EditYear = new QLineEdit(yearGroup);
    EditYear->setObjectName(QStringLiteral("EditYear"));
    EditYear->setMaxLength(4);
    yearRow->addWidget(EditYear);
    yearRow->addWidget(new QLabel(QStringLiteral("(yyyy)"), yearGroup));
    CheckMonthEnd = new QCheckBox(QStringLiteral("Do month end"), yearGroup);
    CheckMonthEnd->setObjectName(QStringLiteral("CheckMonthEnd"));
    yearRow->addWidget(CheckMonthEnd);
    btn_yearend = new QToolButton(yearGroup);
    btn_yearend->setObjectName(QStringLiteral("btn_yearend"));
    btn_yearend->setText(QStringLiteral("Year End"));
    yearRow->addWidget(btn_yearend);
    layout->addWidget(yearGroup);

    ani_process = new QLabel(QStringLiteral("Processing..."), body);
    ani_process->setObjectName(QStringLiteral("ani_process"));
    ani_process->setVisible(false);
    layout->addWidget(ani_process);
    setClientBody(body);

    connect(btn_monthend, &QToolButton::clicked, this, guarded(this, [this] { btn_monthendClick(); }));
    connect(btn_yearend, &QToolButton::clicked, this, guarded(this, [this] { btn_yearendClick(); }));
}

void Tfrm_perdend::SetupForm()
{
    EditMonth->setText(KeyValue.trimmed());
    EditYear->setText(KeyValue.trimmed().left(4));
}

void Tfrm_perdend::runMonthEnd(int year, int month)
{
    ani_process->setVisible(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    auto hide = qScopeGuard([this] { ani_process->setVisible(false); });
    run_month_end(year, month);
    SetStatusText(PanelMsg, QStringLiteral("Year: ") + QString::number(year) + QStringLiteral("/")
                                + QString::number(month) + QStringLiteral(" is Processed successfully"));
}

void Tfrm_perdend::btn_monthendClick()
{
    int year = 0;
    int month = 0;
    month_of_text(EditMonth->text(), year, month);
    auto processed = qScopeGuard([this] { ProcessedFlag = QStringLiteral("Y"); });
    if (ask_yes_cancel(QStringLiteral("Process Year ") + QString::number(year) + QStringLiteral(" Month:")
                           + QString::number(month) + QStringLiteral(" ?"),
                       false)
        == mrYes)
        runMonthEnd(year, month);
}

void Tfrm_perdend::btn_yearendClick()
{
    if (ask_yes_cancel(QStringLiteral("Are you sure to do the Year End?"), false) != mrYes)
        return;
    const int fiscalYear = whole_year(EditYear->text(), QStringLiteral("Input Year Error"));
    ani_process->setVisible(true);
    auto hide = qScopeGuard([this] { ani_process->setVisible(false); });
    if (CheckMonthEnd->isChecked()) {
        for (int period = 1; period <= 12; ++period) {
            int year = 0;
            int month = 0;
            fiscal_period_to_month(fiscalYear, period, year, month);
            runMonthEnd(year, month);
        }
    }
    run_year_end(fiscalYear);
    SetStatusText(PanelMsg, QStringLiteral("Year End for ") + QString::number(fiscalYear)
                                + QStringLiteral(" is Processed successfully"));
    ProcessedFlag = QStringLiteral("Y");
}

#include "moc_perdend.cpp"
