#pragma once

#include "modules/master/price_quotation.h"

// The prices vendors quoted for an item ("供应商报价单").
class Tfrm_vendprice : public Tfrm_pricequotation
{
    Q_OBJECT
public:
    explicit Tfrm_vendprice(QWidget *parent = nullptr);
};
