/*
 * Vendor price screen: the quotation form set up with vendor_quotations().
 */
#include "modules/master/vendprice.h"

Tfrm_vendprice::Tfrm_vendprice(QWidget *parent)
    : Tfrm_pricequotation(vendor_quotations(), parent)
{}

#include "moc_vendprice.cpp"
