/*
 * Checks a typed currency rate and stores it as one row per currency and day. parse_rate accepts
 * only a finite positive number. check_base_currency_rate holds the company currency at exactly 1.
 * store_currency_rate first looks for a rate for that currency and day through MetaSql and refuses
 * it with rate_exists_message. Otherwise it sends the insert built by rate_insert_sql through
 * ExecCacheSQL.
 */
#include "shell/zcurrate_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"

#include <QLocale>

#include <cmath>

double parse_rate(const QString &text)
{
    bool ok = false;
    // QLocale::c reads '.' as the decimal point whatever the user's locale; surrounding spaces are
    // trimmed first, so " 1 " gives 1.0.
    const double rate = QLocale::c().toDouble(text.trimmed(), &ok);
    // A result that is infinite or NaN is refused like text that is not a number.
    if (!ok || !std::isfinite(rate))
        raise_error(QStringLiteral("Rate must be a number!"));
    // Amounts are converted by multiplying with the rate: a rate of 0 or below would turn every amount
    // in the currency into nothing or its opposite.
    if (rate <= 0)
        raise_error(QStringLiteral("Rate must be greater than 0!"));
    return rate;
}

void check_base_currency_rate(const QString &currencyId, const QString &baseCurrency, double rate)
{
    // The comparison trims and ignores case, so "usd " matches "USD"; parse_rate("1.0") gives
    // exactly 1.0 and passes.
    if (currencyId.trimmed().compare(baseCurrency.trimmed(), Qt::CaseInsensitive) == 0 && rate != 1.0)
        raise_error(QStringLiteral("Original Currency Rate must be 1!"));
}

QString rate_insert_sql(const QString &currencyId, const QDate &day, double rate)
{
    // The date goes in through quoted_date, the rate through sql_param_text as a float, and the
    // whole insert is wrapped by keyed_row_statement.
    return keyed_row_statement(QStringLiteral("insert into rv_rate (CURRENCYID,REFDATE,RATE) values (")
                               + quoted_str(currencyId) + QLatin1Char(',') + quoted_date(day)
                               + QLatin1Char(',') + sql_param_text(TFieldType::ftFloat, rate)
                               + QLatin1Char(')'));
}

QString rate_exists_message(const QString &currencyId, const QDate &day)
{
    return QStringLiteral("The rate of ") + currencyId + QStringLiteral(" for ")
           + day.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" already exists!");
}

void store_currency_rate(const QString &currencyId, const QDate &day, double rate)
{
    TdbOClientDataset *q = zdm_master->cds_query1;
    // Looks for an existing row for the same currency and day in the shared query dataset.
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), q,
                     QStringLiteral("select CurrencyID from rv_rate where CurrencyID=")
                         + quoted_str(currencyId) + QStringLiteral(" and RefDate=") + quoted_date(day));
    // The dataset is closed before the check is acted on, so it is free for the insert whether or
    // not the row exists.
    const bool exists = q->Active() && !q->IsEmpty();
    q->Close();
    if (exists)
        raise_error(rate_exists_message(currencyId, day));
    // The scoped MessageLanguage lives until the function returns, so it covers the insert's run.
    const MessageLanguage english(QStringLiteral("E"));
    run_remote_query(zdm_master->client_connection, QStringLiteral("ExecCacheSQL"), q,
                     rate_insert_sql(currencyId, day, rate));
}
