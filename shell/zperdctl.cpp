#include "shell/zperdctl.h"

#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "shell/zperddtl_rules.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *year_group(QWidget *body, const QString &title, const QString &caption, QLineEdit *&edit,
                        const char *editName, const QString &button, const char *buttonName)
{
    auto *group = new QGroupBox(title, body);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(caption, group));
    edit = new QLineEdit(group);
    edit->setObjectName(QLatin1String(editName));
    edit->setMaxLength(4);
    row->addWidget(edit);
    row->addWidget(new QLabel(QStringLiteral("(yyyy)"), group));
    auto *btn = new QToolButton(group);
    btn->setObjectName(QLatin1String(buttonName));
    btn->setText(button);
    row->addWidget(btn);
    body->layout()->addWidget(group);
    return btn;
}

} // namespace

Tfrm_zperdctl::Tfrm_zperdctl(QWidget *parent)
    : Tfrm_zlst3(parent)
{
    setWindowTitle(QStringLiteral("Create/Remove New Fiscal Year"));
    SetEnableOKBtn(false);
    auto *body = new QWidget(this);
    new QVBoxLayout(body);
    btn_createyear =
        year_group(body, QStringLiteral(" Create Fiscal Year "), QStringLiteral("New Fiscal Year"),
                   EditNewYear, "EditNewYear", QStringLiteral("Create New Fiscal Year"), "btn_createyear");
    body->layout()->addWidget(new QLabel(QStringLiteral("OR"), body));
    btn_removeyear =
        year_group(body, QStringLiteral(" Remove Fiscal Year "), QStringLiteral("Fiscal Year"),
                   EditRemoveYear, "EditRemoveYear", QStringLiteral("Remove Fiscal Year"), "btn_removeyear");
    setClientBody(body);
    connect(btn_createyear, &QToolButton::clicked, this, guarded(this, [this] { btn_createyearClick(); }));
    connect(btn_removeyear, &QToolButton::clicked, this, guarded(this, [this] { btn_removeyearClick(); }));
}

void Tfrm_zperdctl::SetupForm()
{
    // Next year, or the first year after it that was not created yet.
    EditNewYear->setText(QString::number(first_fiscal_year_missing(QDate::currentDate().year() + 1)));
    EditRemoveYear->setText(KeyValue.trimmed().left(qMax(0, int(KeyValue.trimmed().size()) - 2)));
}

void Tfrm_zperdctl::btn_createyearClick()
{
    if (ask_yes_cancel(QStringLiteral("Are you sure to create a New Fiscal Year?"), false) != mrYes)
        return;
    const int year = fiscal_year_to_create(EditNewYear->text(), QDate::currentDate().year());
    create_fiscal_year(year);
    SetStatusText(PanelMsg, QStringLiteral("Create Fiscal Year: ") + QString::number(year)
                                + QStringLiteral(" is completed."));
    ProcessedFlag = QStringLiteral("Y");
}

void Tfrm_zperdctl::btn_removeyearClick()
{
    if (ask_yes_cancel(QStringLiteral("Are you sure to remove the Fiscal Year?"), true) != mrYes)
        return;
    const int year = whole_year(EditRemoveYear->text(), QStringLiteral("Fiscal Year input error!"));
    remove_fiscal_year(year);
    SetStatusText(PanelMsg, QStringLiteral("Remove Fiscal Year: ") + QString::number(year)
                                + QStringLiteral(" is completed."));
    ProcessedFlag = QStringLiteral("Y");
}

#include "moc_zperdctl.cpp"
