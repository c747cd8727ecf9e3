#pragma once

#include "modules/master/party_register.h"

// The customers ("客户信息"): codes "C" + a "no1" key.
class Tfrm_customer : public Tfrm_partyregister
{
    Q_OBJECT
public:
    explicit Tfrm_customer(QWidget *parent = nullptr);
};
