/*
 * Base of the selection dialogs: it binds the rates dataset if the data module exists, and OK
 * builds the order and filter before accepting.
 */
#include "framework/zlst2.h"

#include "dataaccess/dm/zdm_master.h"

Tfrm_zlst2::Tfrm_zlst2(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    if (zdm_master)
        ds_search = zdm_master->cds_rate;
    setWindowTitle(QStringLiteral("Selection Screen"));
}

void Tfrm_zlst2::btn_okClick()
{
    Tfrm_zsimple::btn_okClick();
    Build_Filter(ResultOrderBy, ResultFilter);
    accept();
}

#include "moc_zlst2.cpp"
