/*
 * Builds the vendor item-line screen on the shared item-line base, with the buyer as line user.
 * The base's party and line-user widgets are then kept under vendor and buyer names.
 */
#include "modules/purchasing/vendor_item_screen.h"

#include <utility>

namespace {

Tfrm_zitemdocument::TCaptions with_buyer(Tfrm_zitemdocument::TCaptions c)
{
    c.LineUser = QStringLiteral("采购人");
    c.LineUserField = QStringLiteral("BUYUSER");
    return c;
}

} // namespace

Tfrm_docvendoritem::Tfrm_docvendoritem(const TDocumentDefinition &definition, TCaptions captions,
                                       QWidget *parent)
    : Tfrm_zitemdocument(definition, with_buyer(std::move(captions)), parent)
{
    // with_buyer runs in the base initializer, so the base builds its line-user editor already
    // captioned and bound to BUYUSER. These members only alias widgets the base made and do not
    // own them.
    lbl_Vendor = PartyLabel();
    Lookup_VENDORID = PartyLookup();
    Edit_VENDORCNAME = PartyNameEdit();
    Edit_BUYUSER = Edit_LineUser;
}

Tfrm_docvendoritem::~Tfrm_docvendoritem() = default;

#include "moc_vendor_item_screen.cpp"
