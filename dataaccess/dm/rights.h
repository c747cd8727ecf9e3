#pragma once

#include <QString>

// Rights strings hold one "Y" or "N" per program function 1 to 12: 1 help, 2 new, 3 edit, 4 delete,
// 5 status change, 6 view, 7 copy, 8 print, 9 to 12 the keys F9 to F12; in the business screens
// position 12 allows prices and amounts.

// True exactly when the character at position (1-based) is "Y"; positions outside the text are false.
bool has_right_flag(const QString &rights, int position);

// "Y" or "N".
QString yes_no_flag(bool flag);
