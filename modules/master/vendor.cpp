/*
 * Vendor screen: the party register form set up with vendor_party().
 */
#include "modules/master/vendor.h"

Tfrm_vendor::Tfrm_vendor(QWidget *parent)
    : Tfrm_partyregister(vendor_party(), parent)
{}

#include "moc_vendor.cpp"
