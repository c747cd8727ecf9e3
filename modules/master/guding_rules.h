#pragma once

#include "framework/register_code_rules.h"

class TdbOClientDataset;

// Fixed assets: quantity, unit price and their total value, the purchase date and the warranty's end.

TRegisterCode guding_register_code();
// QTY x AMOUNT to 2 decimals when both are not zero, else 0.
double guding_total(double qty, double amount);
// ALLAMT := guding_total of the row.
void guding_recompute_total(TdbOClientDataset &ds);
// A new asset: a "no8" number, status 'O', quantity 1, no price, bought today, warranty for 730 days.
void guding_insert_defaults(TdbOClientDataset &ds);
// A copy: a new number and status 'O'; the rest is kept.
void guding_copy_defaults(TdbOClientDataset &ds);
// The checks before the number's, in order (the total is recomputed first).
void guding_check(TdbOClientDataset &ds);
