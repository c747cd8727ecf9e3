/*
 * Builds the customer price list by handing customer_quotations() to Tfrm_pricequotation.
 */
#include "modules/master/custprice.h"

Tfrm_custprice::Tfrm_custprice(QWidget *parent)
    : Tfrm_pricequotation(customer_quotations(), parent)
{}

#include "moc_custprice.cpp"
