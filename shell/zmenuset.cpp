/*
 * Maintenance form for menu option rows of zdm_master's MENUOPTION dataset. The constructor binds
 * one input per column, Prepare_screen leaves them editable only for SUPERVISOR, and DtlBeforePost
 * rejects a blank menu id after the base checks.
 */
#include "shell/zmenuset.h"

#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/ui_language.h"
#include "framework/widget_helpers.h"

#include <QCheckBox>
#include <QLineEdit>

Tfrm_zmenuset::Tfrm_zmenuset(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Program Function Maintenance"));
    setMasterDataSet(zdm_master->cds_MENUOPTION);
    EditMENUID = addEdit(QStringLiteral("MENUID"), QStringLiteral("Menu ID"), UpperCase | Required);
    EditMENUTITLE = addEdit(QStringLiteral("MENUTITLE"), QStringLiteral("Menu Title Eng"));
    EditMENUTITLE_C = addEdit(QStringLiteral("MENUTITLE_C"), QStringLiteral("Menu Title CHI"));
    EditPROGRAMID = addEdit(QStringLiteral("PROGRAMID"), QStringLiteral("Program ID"), UpperCase);
    EditPARENTMENUID = addEdit(QStringLiteral("PARENTMENUID"), QStringLiteral("Parent Menu ID"));
    CheckISSHOWONMENU = addCheck(QStringLiteral("ISSHOWONMENU"), QStringLiteral("Show"));
    InsertFocusControl = EditMENUID;
    EditFocusControl = EditMENUTITLE_C;
}

// For SUPERVISOR in any case, each input keeps its current state; for anyone else, all six are
// disabled. No input is ever enabled here.
void Tfrm_zmenuset::Prepare_screen()
{
    const bool supervisor = rvglobal1().UserCode().toUpper() == QLatin1String("SUPERVISOR");
    for (QWidget *input : std::initializer_list<QWidget *>{
             EditMENUID, EditMENUTITLE, EditMENUTITLE_C, EditPROGRAMID, EditPARENTMENUID, CheckISSHOWONMENU})
        set_control_enabled(input, supervisor && input->isEnabled());
}

// The base checks run first; the id is trimmed, so "  " is rejected like an empty id.
void Tfrm_zmenuset::DtlBeforePost()
{
    Tfrm_zdtlmas::DtlBeforePost();
    if (masterText(QStringLiteral("MENUID")).trimmed().isEmpty())
        raise_error(text_by_language(QStringLiteral("菜单编号不能为空!"),
                                     QStringLiteral("Menu ID cannot be empty!")));
}

#include "moc_zmenuset.cpp"
