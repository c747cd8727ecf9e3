/*
 * Runs a screen for creating a new fiscal year or removing an existing one, each through its own
 * group of a year box and a button. SetupForm fills the two boxes: the new-year box with the first
 * missing year from next year on, and the remove box with the front of the key the list passed in.
 * Each button asks for confirmation, turns the box text into a year through the period rules, and
 * creates or removes that year. It then reports the result in the status panel and sets
 * ProcessedFlag so the caller knows something changed.
 */
#include "shell/zperdctl.h"

#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "framework/ui_language.h"
#include "shell/period_rules.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Adds one titled group of caption, a 4-character year box, a year-format hint and an action
// button to the body's layout. The year box is returned through the reference argument and the
// button as the result. The body must already have a layout, or the addWidget call at the end has
// nothing to add to.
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
    row->addWidget(new QLabel(caption_by_language(QStringLiteral("(yyyy)"), QStringLiteral("(年)")), group));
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
    setWindowTitle(caption_by_language(QStringLiteral("Create/Remove New Fiscal Year"),
                                       QStringLiteral("新建/删除会计年度")));
    // The OK button stays disabled: the work is done only by the two action buttons.
    SetEnableOKBtn(false);
    auto *body = new QWidget(this);
    // The layout is set on the body before year_group runs, because year_group adds its group
    // through body->layout().
    new QVBoxLayout(body);
    btn_createyear = year_group(
        body, caption_by_language(QStringLiteral(" Create Fiscal Year "), QStringLiteral(" 新建会计年度 ")),
        caption_by_language(QStringLiteral("New Fiscal Year"), QStringLiteral("新会计年度")), EditNewYear,
        "EditNewYear",
        caption_by_language(QStringLiteral("Create New Fiscal Year"), QStringLiteral("新建会计年度")),
        "btn_createyear");
    body->layout()->addWidget(
        new QLabel(caption_by_language(QStringLiteral("OR"), QStringLiteral("或")), body));
    btn_removeyear = year_group(
        body, caption_by_language(QStringLiteral(" Remove Fiscal Year "), QStringLiteral(" 删除会计年度 ")),
        caption_by_language(QStringLiteral("Fiscal Year"), QStringLiteral("会计年度")), EditRemoveYear,
        "EditRemoveYear",
        caption_by_language(QStringLiteral("Remove Fiscal Year"), QStringLiteral("删除会计年度")),
        "btn_removeyear");
    setClientBody(body);
    connect(btn_createyear, &QToolButton::clicked, this, guarded(this, [this] { btn_createyearClick(); }));
    connect(btn_removeyear, &QToolButton::clicked, this, guarded(this, [this] { btn_removeyearClick(); }));
}

void Tfrm_zperdctl::SetupForm()
{
    // Next year, or the first year after it that was not created yet.
    EditNewYear->setText(QString::number(first_fiscal_year_missing(QDate::currentDate().year() + 1)));
    // The last two characters of the trimmed key are dropped. For example, a key "202403" (6
    // characters) gives left(4) = "2024". The qMax keeps the count at 0 for keys shorter than two
    // characters, so the box is then left empty.
    EditRemoveYear->setText(KeyValue.trimmed().left(qMax(0, int(KeyValue.trimmed().size()) - 2)));
}

void Tfrm_zperdctl::btn_createyearClick()
{
    if (ask_yes_cancel(text_by_language(QStringLiteral("你确定要新建会计年度吗?"),
                                        QStringLiteral("Are you sure to create a New Fiscal Year?")),
                       false)
        != mrYes)
        return;
    // The typed text is checked and turned into a year together with the current year. An unusable
    // entry raises, and the year is then neither created nor reported.
    const int year = fiscal_year_to_create(EditNewYear->text(), QDate::currentDate().year());
    create_fiscal_year(year);
    SetStatusText(PanelMsg, text_by_language(QStringLiteral("新建会计年度: %1 已完成."),
                                             QStringLiteral("Create Fiscal Year: %1 is completed."))
                                .arg(year));
    // ProcessedFlag is set only after a confirmed and completed run. Answering anything but Yes
    // returns before this line.
    ProcessedFlag = QStringLiteral("Y");
}

void Tfrm_zperdctl::btn_removeyearClick()
{
    if (ask_yes_cancel(text_by_language(QStringLiteral("你确定要删除该会计年度吗?"),
                                        QStringLiteral("Are you sure to remove the Fiscal Year?")),
                       true)
        != mrYes)
        return;
    // The year to remove is parsed with its own input error, so a non-numeric box is refused
    // before any removal is attempted.
    const int year = whole_year(EditRemoveYear->text(), fiscal_year_input_error());
    remove_fiscal_year(year);
    SetStatusText(PanelMsg, text_by_language(QStringLiteral("删除会计年度: %1 已完成."),
                                             QStringLiteral("Remove Fiscal Year: %1 is completed."))
                                .arg(year));
    ProcessedFlag = QStringLiteral("Y");
}

#include "moc_zperdctl.cpp"
