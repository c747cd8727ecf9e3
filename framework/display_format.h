#pragma once

#include <QString>

// Numbers shown with the display formats the screens use: "#,##0", "#,##0.00", "###0.00",
// ",0.00;-,0.00", ",0.00##;-,0.00##". '0' is a digit always shown, '#' a digit shown when it is not a
// trailing zero of the decimals, ',' anywhere in the section asks for thousands separators, '.' marks
// the decimals; a second section after ';' formats negative values (its own sign included), other
// characters are copied. An empty pattern gives the general form (up to 15 significant digits).
QString format_float(const QString &pattern, double value);
