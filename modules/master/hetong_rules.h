#pragma once

#include "framework/register_code_rules.h"

class TdbOClientDataset;

// Contracts: a number of their own beside the internal key, two dates and the amounts of the contract,
// paid (or received) and outstanding.

TRegisterCode hetong_register_code();
// A new contract, and a copy of one: a new KEYNO, a new number "HT" + a "no8" key, status 'O'. A new
// one also signs today, ends tomorrow and has no amounts yet.
void hetong_insert_defaults(TdbOClientDataset &ds);
void hetong_copy_defaults(TdbOClientDataset &ds);
// What is still to pay (or receive): the contract amount less the paid amount, to 2 decimals.
double hetong_outstanding(double amount, double paid);
// The checks before the number's, in order (the outstanding amount is recomputed on the way).
void hetong_check(TdbOClientDataset &ds);
