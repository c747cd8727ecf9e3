#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TdbOClientDataset;

// The rules of the setup wizard that need no window: the due-day ranges, the page checks against the
// letter types and the chart of accounts, and the settings of the running program taken from the row.

// The five range labels of the due days: "d1-(d2-1)" to "d4-(d5-1)", then "d5-9999".
QStringList due_day_labels(const QList<int> &days);
// The refusal of the first pair of due days that is not ascending; empty when all five ascend.
QString due_day_order_refusal(const QList<int> &days);

// True when the letter type exists (asked through the business data module's connection).
bool letter_type_exists(const QString &letterType);
// The conditions on ACCM of the settings' account searches: accounts in service that may take the current
// year's profit and loss (type "XX"), and those that take postings (level "D").
QString current_pl_accounts_condition();
QString posting_accounts_condition();

// True when the account is in service and may take the current year's profit and loss: a profit and loss
// account (type "XX"). Asked through the accounting data module's connection.
bool current_pl_account_exists(const QString &accountNo);
// True when the account is in service and may take the retained earnings: an account that takes postings
// (level "D"). Asked through the accounting data module's connection.
bool retained_earnings_account_exists(const QString &accountNo);

// Opens the setup dataset on the settings row the rest of the system reads (SEQNO 1).
void open_settings_row(TdbOClientDataset &setup);

// The global settings the running program takes from the setup row at once: company alias, prefix and
// currency, the date format (the dates every screen shows and parses from now on), the user-level
// hierarchy, the fiscal start month, the two rate controls, the company name on reports and the print
// option after a save.
void apply_setup_to_settings(const TdbOClientDataset &setup);
