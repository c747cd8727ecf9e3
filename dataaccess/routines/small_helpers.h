#pragma once

#include <QString>

// Rounding of every quantity (4 decimals) and amount (2 decimals): half away from zero, with the bias
// 0.500001 so that a scaled fraction of .499999 already rounds away from zero (absorbs the binary error
// of values such as 2.345). Results below 0.00000001 in size become 0.
double round_to(int digits, double value);

// Tolerance tests against zero.
bool is_zero_amount(double value);     // |value| < 0.009
bool is_not_negative(double value);    // value > -0.0001
bool is_positive_amount(double value); // value > 0.0001

// Waits the given seconds while the program keeps handling its events (the screen stays alive and the
// in-process server keeps answering); waits in an event loop, not in a busy loop.
void pause_with_messages(double seconds);

// One letter "A".."Z", for unique export file names.
QString random_letter();
// Three digits, each 1..9, naming the safety copy of a database restore.
QString random_three_digits();

// True when the file exists and another program has it open for writing: it cannot be opened for
// reading and writing, it is locked, or an office program's lock file marks it as open. False for a
// missing file.
bool file_in_use(const QString &file_name);

// True when the trimmed code is empty or holds a comma, an underscore, a percent sign, a question mark
// or a blank: such codes would break the list screens' LIKE searches and comma lists.
bool code_has_bad_chars(const QString &code);

// Screen pixels (96 per inch) to millimetres with 2 decimals.
double pixels_to_mm(int pixels);

// The item's picture file in the report temp folder: <RptTempPath>/<trimmed code>.jpg; empty for an
// empty code.
QString item_picture_path(const QString &code);

// Copies source over dest (replacing it); a failed copy leaves an existing dest as it was.
bool copy_file(const QString &source, const QString &dest);
