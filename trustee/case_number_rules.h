#pragma once

#include <QString>

// A trustee case number is a number, a slash and a year ("12/2024"). Clerks type it with blanks around
// the slash, in lower case or with leading zeros; the screens store and look it up in one form, and the
// trustee reports order and select cases by its parts.

// The form a case number is stored and looked up in: trimmed, upper case, no blanks around the slash.
QString normalized_case_no(const QString &typed);

struct TCaseNumber
{
    QString Text; // normalized_case_no of the typed text
    int Number = 0;
    int Year = 0;       // 0 when the text has no year, or one that is not a number
    bool Valid = false; // the part before the first slash is a whole number and a slash follows it
};

// The parts of a typed case number. Leading zeros and blanks are ignored; the year is the digits at the
// start of what follows the first slash.
TCaseNumber parse_case_number(const QString &typed);
// The same for an HCB number, whose number may carry the court's letters before it ("HCB1201/2024" is
// 1201 of 2024).
TCaseNumber parse_court_number(const QString &text);
