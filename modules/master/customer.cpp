/*
 * Builds the customer register by handing customer_party() to Tfrm_partyregister.
 */
#include "modules/master/customer.h"

Tfrm_customer::Tfrm_customer(QWidget *parent)
    : Tfrm_partyregister(customer_party(), parent)
{}

#include "moc_customer.cpp"
