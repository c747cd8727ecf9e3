#include "framework/zlst2.h"

Tfrm_zlst2::Tfrm_zlst2(QWidget *parent) : Tfrm_zsimple(parent)
{
    setWindowTitle(QStringLiteral("Selection Screen"));
}

void Tfrm_zlst2::btn_okClick()
{
    Tfrm_zsimple::btn_okClick();
    Build_Filter(ResultOrderBy, ResultFilter);
    accept();
}
