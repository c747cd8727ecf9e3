#pragma once

#include "modules/master/party_register.h"

// The vendors ("供应商信息"): codes "V" + a "no8" key.
class Tfrm_vendor : public Tfrm_partyregister
{
    Q_OBJECT
public:
    explicit Tfrm_vendor(QWidget *parent = nullptr);
};
