#pragma once

#include "framework/register_code_rules.h"

class TdbOClientDataset;

// Vendors and customers are twins: the same fields and checks, each with its own table, code, code
// generator, prefix and messages.
struct TPartyDefinition
{
    TRegisterCode Code;
    QString Generator;    // "no8" vendors, "no1" customers
    QString EmptyMessage; // code empty
    QString CodeCaption, NameCaption, Address1Caption, Address2Caption;
    QString Caption; // of the screen
};

const TPartyDefinition &vendor_party();
const TPartyDefinition &customer_party();

// The prefix followed by a new key of the party's generator.
QString new_party_code(const TPartyDefinition &party);
// The checks before the code's: the code, then the Chinese name.
void party_check(const TdbOClientDataset &ds, const TPartyDefinition &party);
