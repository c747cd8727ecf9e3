#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TStockTally;

// The stock on hand as the database reports it, for the stock tests of the documents that take stock out.

// The stock on hand of an item in a warehouse.
using TOnHand = std::function<double(const QString &itemNo, const QString &whVno)>;

// The stock on hand of an item in a warehouse as the database reports it.
QString on_hand_sql(const QString &itemNo, const QString &whVno);
// The keys one on-hand query asks at most: the database takes a bounded number of procedure calls in
// one statement, so a longer tally is asked in several queries of this many keys.
inline constexpr int kOnHandKeysPerQuery = 200;
// The stock on hand of every key of the tally: one query per kOnHandKeysPerQuery keys (a usual document
// needs one), each giving rows (position in Keys, qty) through the same procedure as on_hand_sql; empty
// for an empty tally or one with a malformed key.
QStringList on_hand_all_sql(const TStockTally &tally);

// The stock on hand asked through the business connection now; 0 when the database reports no row.
double database_on_hand(const QString &itemNo, const QString &whVno);
// The stock on hand of every key of the tally read in as few requests as on_hand_all_sql gives; a key the
// answers miss (or every key of a tally with a malformed key) is asked on its own.
TOnHand tally_on_hand(const TStockTally &tally);
