#pragma once

#include "framework/zitemdocument.h"

// A document bought from a vendor, one item per line: the item-line screen with the vendor as its party
// and the buyer as the line's user. What differs between such screens is their definition and captions.
class Tfrm_docvendoritem : public Tfrm_zitemdocument
{
    Q_OBJECT
public:
    ~Tfrm_docvendoritem() override;

    // The vendor and the buyer, the base's party and line user.
    QLabel *lbl_Vendor = nullptr;
    TDocLookup *Lookup_VENDORID = nullptr;
    QLineEdit *Edit_VENDORCNAME = nullptr;
    QLineEdit *Edit_BUYUSER = nullptr;

protected:
    // captions with the buyer filled in.
    Tfrm_docvendoritem(const TDocumentDefinition &definition, TCaptions captions, QWidget *parent = nullptr);
};
