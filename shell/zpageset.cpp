/*
 * Builds the page settings screen and reads and writes section SYS of an ini file. On a save with
 * the custom paper code, it also copies the values into dm_master1. The inputs start disabled and
 * grey. FormCreate loads the operation password and the stored values. btm_EditClick unlocks the
 * inputs once the typed password matches, and btn_SaveClick writes every key and then reports
 * success. g_iniFile holds a path override shared by every instance.
 */
#include "shell/zpageset.h"

#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/error_guard.h"
#include "framework/kwedits.h"
#include "framework/operation_password.h"
#include "framework/upper_case_input.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An empty path means iniFile falls back to qxclientinfo.ini in the application folder.
QString g_iniFile;

const QString SYS = QStringLiteral("SYS");

} // namespace

void Tfrm_zpageset::setIniFile(const QString &fileName)
{
    g_iniFile = fileName;
}

QString Tfrm_zpageset::iniFile()
{
    return g_iniFile.isEmpty() ? application_folder() + QStringLiteral("qxclientinfo.ini") : g_iniFile;
}

Tfrm_zpageset::Tfrm_zpageset(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("FastReport Designer"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *title = new QLabel(QStringLiteral("Custom Set The Page Information"), body);
    title->setObjectName(QStringLiteral("P_Title"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    auto line = [body](const char *name) {
        auto *e = new QLineEdit(body);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // Each size edit accepts 0 to 100000; the labels added below show MM beside them.
    auto size = [body](const char *name) {
        auto *e = new TKWCurrencyEdit(body);
        e->setObjectName(QLatin1String(name));
        e->setRange(0, 100000);
        return e;
    };
    Edit_UsePW = line("Edit_UsePW");
    Edit_UsePW->setEchoMode(QLineEdit::Password);
    Edit_PaperName = line("Edit_PaperName");
    Edit_PaperWidth = size("Edit_PaperWidth");
    Edit_PaperHeight = size("Edit_PaperHeight");
    Edit_MarginTop = size("Edit_MarginTop");
    Edit_MarginBottom = size("Edit_MarginBottom");
    Edit_MarginLeft = size("Edit_MarginLeft");
    Edit_MarginRight = size("Edit_MarginRight");
    lbl_UsePW = new QLabel(QStringLiteral("Use Password"), body);
    grid->addWidget(lbl_UsePW, 0, 0);
    grid->addWidget(Edit_UsePW, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Paper Name"), body), 1, 0);
    grid->addWidget(Edit_PaperName, 1, 1);
    const struct
    {
        const char *caption;
        QWidget *edit;
    } sizes[] = {{"Paper Width", Edit_PaperWidth}, {"Paper Heigt", Edit_PaperHeight},
                 {"Margin Top", Edit_MarginTop},   {"Margin Bottom", Edit_MarginBottom},
                 {"Margin Left", Edit_MarginLeft}, {"Margin Right", Edit_MarginRight}};
    int row = 2;
    for (const auto &s : sizes) {
        grid->addWidget(new QLabel(QLatin1String(s.caption), body), row, 0);
        grid->addWidget(s.edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("MM"), body), row, 2);
        ++row;
    }
    layout->addLayout(grid);
    // Only the settings returned by inputs() are locked. Edit_PW and the three buttons stay
    // usable, so the password can be typed and Edit pressed.
    for (QWidget *w : inputs()) {
        w->setEnabled(false);
        w->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Password"), body));
    Edit_PW = upper_case_input(line("Edit_PW"));
    Edit_PW->setEchoMode(QLineEdit::Password);
    buttons->addWidget(Edit_PW);
    btm_Edit = new QPushButton(QStringLiteral("Edit"), body);
    btm_Edit->setObjectName(QStringLiteral("btm_Edit"));
    btn_Save = new QPushButton(QStringLiteral("Save"), body);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Close = new QPushButton(QStringLiteral("Close"), body);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    buttons->addWidget(btm_Edit);
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Close);
    layout->addLayout(buttons);
    setClientBody(body);

    connect(btm_Edit, &QPushButton::clicked, this, guarded(this, [this] { btm_EditClick(); }));
    connect(btn_Save, &QPushButton::clicked, this, guarded(this, [this] { btn_SaveClick(); }));
    connect(btn_Close, &QPushButton::clicked, this, guarded(this, [this] { btn_CloseClick(); }));
}

QList<QWidget *> Tfrm_zpageset::inputs() const
{
    return {Edit_UsePW,     Edit_PaperName,    Edit_PaperWidth, Edit_PaperHeight,
            Edit_MarginTop, Edit_MarginBottom, Edit_MarginLeft, Edit_MarginRight};
}

void Tfrm_zpageset::FormCreate()
{
    Tfrm_zform::FormCreate();
    const QString ini = iniFile();
    // The password is read before the file is checked, so it is set even when the file does not
    // exist. The built-in password is passed along with the file.
    m_password = operation_password(defaultPassword(), ini);
    // With no ini file, the inputs keep their empty state and nothing is read.
    if (!QFileInfo::exists(ini))
        return;
    auto read = [&ini](const char *key, const QString &fallback) {
        const QString value = ini_read(ini, SYS, QLatin1String(key));
        // An empty value falls back to the default: a missing PSU shows 9, and a missing PNAME
        // shows CUSTOM.
        return value.isEmpty() ? fallback : value;
    };
    Edit_UsePW->setText(read("PSU", QStringLiteral("9")));
    Edit_PaperName->setText(read("PNAME", QStringLiteral("CUSTOM")));
    const struct
    {
        TKWCurrencyEdit *edit;
        const char *key;
        double fallback;
    } sizes[] = {{Edit_PaperWidth, "PWIDTH", 210}, {Edit_PaperHeight, "PHEIGHT", 297},
                 {Edit_MarginTop, "PTOP", 6},      {Edit_MarginBottom, "PBOTTOM", 6},
                 {Edit_MarginLeft, "PLEFT", 8},    {Edit_MarginRight, "PRIGHT", 6}};
    for (const auto &s : sizes) {
        bool ok = false;
        // A missing or non-numeric size falls back to its default, so a missing PWIDTH shows 210.
        // Every value is rounded to two decimals.
        const double value = ini_read(ini, SYS, QLatin1String(s.key)).trimmed().toDouble(&ok);
        s.edit->setValue(round_to(2, ok ? value : s.fallback));
    }
}

void Tfrm_zpageset::btm_EditClick()
{
    // A wrong password leaves every input locked.
    if (!operation_password_matches(Edit_PW->text(), m_password)) {
        show_message_kind(QStringLiteral("Password error,can not operate this ! "), mkError);
        return;
    }
    Edit_PW->clear(); // it has opened the settings; the screen keeps no typed password
    for (QWidget *w : inputs()) {
        w->setEnabled(true);
        w->setStyleSheet(QString());
    }
    // Clearing the style sheets restores the default look. The two text edits are then given an
    // explicit white background.
    Edit_UsePW->setStyleSheet(QStringLiteral("background-color: white;"));
    Edit_PaperName->setStyleSheet(QStringLiteral("background-color: white;"));
}

void Tfrm_zpageset::btn_SaveClick()
{
    bool ok = false;
    // The paper code must parse as an integer: for an empty or non-numeric text, raise_error is
    // called with the label's caption before any key is written.
    const int code = Edit_UsePW->text().trimmed().toInt(&ok);
    if (!ok)
        raise_error(lbl_UsePW->text() + QStringLiteral(" have some error !"));
    const QString ini = iniFile();
    // The code is written back as the parsed number, so " 28 " is stored as 28.
    ini_write(ini, SYS, QStringLiteral("PSU"), QString::number(code));
    ini_write(ini, SYS, QStringLiteral("PNAME"), Edit_PaperName->text().trimmed());
    const struct
    {
        const char *key;
        TKWCurrencyEdit *edit;
    } sizes[] = {{"PWIDTH", Edit_PaperWidth},    {"PHEIGHT", Edit_PaperHeight}, {"PTOP", Edit_MarginTop},
                 {"PBOTTOM", Edit_MarginBottom}, {"PLEFT", Edit_MarginLeft},    {"PRIGHT", Edit_MarginRight}};
    for (const auto &s : sizes)
        ini_write(ini, SYS, QLatin1String(s.key), QString::number(round_to(2, s.edit->value())));
    // Only the custom paper code, and only while dm_master1 exists, changes the running session.
    // Any other code is only stored, and dm_master1 is not touched.
    if (code == CustomPaperCode && dm_master1) {
        dm_master1->UseCustomPaper = true;
        dm_master1->PaperName = Edit_PaperName->text().trimmed();
        // The session gets the same two-decimal values as the ini file, converted to float.
        dm_master1->PaperWidth = float(round_to(2, Edit_PaperWidth->value()));
        dm_master1->PaperHeight = float(round_to(2, Edit_PaperHeight->value()));
        dm_master1->MarginTop = float(round_to(2, Edit_MarginTop->value()));
        dm_master1->MarginBottom = float(round_to(2, Edit_MarginBottom->value()));
        dm_master1->MarginLeft = float(round_to(2, Edit_MarginLeft->value()));
        dm_master1->MarginRight = float(round_to(2, Edit_MarginRight->value()));
    }
    show_message_kind(QStringLiteral("Save Successfully !"), mkInformation);
}

void Tfrm_zpageset::btn_CloseClick()
{
    close();
}

#include "moc_zpageset.cpp"
