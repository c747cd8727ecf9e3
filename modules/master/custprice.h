#pragma once

#include "modules/master/price_quotation.h"

// The prices quoted to customers for an item ("客户报价单").
class Tfrm_custprice : public Tfrm_pricequotation
{
    Q_OBJECT
public:
    explicit Tfrm_custprice(QWidget *parent = nullptr);
};
