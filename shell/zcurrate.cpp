/*
 * Adds a rate for one currency. SetupForm takes the currency from KeyValue and closes the dialog
 * with a message when there is none. It also fills a read-only timestamp. Process_detail checks
 * the typed rate and stores it for today through zcurrate_rules, and only then hands over to
 * Tfrm_zlst3's own processing.
 */
#include "shell/zcurrate.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "shell/zcurrate_rules.h"

#include <QFormLayout>
#include <QLineEdit>

Tfrm_zcurrate::Tfrm_zcurrate(QWidget *parent)
    : Tfrm_zlst3(parent)
{
    setWindowTitle(QStringLiteral("Currency Rate Maintenance"));
    auto *body = new QWidget(this);
    auto *form = new QFormLayout(body);
    EditCurrencyID = new QLineEdit(body);
    EditCurrencyID->setObjectName(QStringLiteral("EditCurrencyID"));
    EditCurrencyID->setReadOnly(true);
    EditRefDate = new QLineEdit(body);
    EditRefDate->setObjectName(QStringLiteral("EditRefDate"));
    EditRefDate->setReadOnly(true);
    EditRate = new QLineEdit(body);
    EditRate->setObjectName(QStringLiteral("EditRate"));
    form->addRow(QStringLiteral("Currency"), EditCurrencyID);
    form->addRow(QStringLiteral("Effective Date"), EditRefDate);
    form->addRow(QStringLiteral("Rate"), EditRate);
    setClientBody(body);
}

void Tfrm_zcurrate::SetupForm()
{
    // With a blank KeyValue the dialog says so, sets ShowFlag to "N", closes and skips the fields.
    if (KeyValue.trimmed().isEmpty()) {
        show_message_kind(QStringLiteral("No Currency is selected, exit."), mkInformation);
        ShowFlag = QStringLiteral("N");
        close();
        return;
    }
    EditCurrencyID->setText(KeyValue.trimmed());
    // The timestamp is for display only; the stored day is QDate::currentDate, taken when the rate
    // is saved.
    EditRefDate->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
}

void Tfrm_zcurrate::Process_detail()
{
    // Saving took the focus off the rate; a refused rate gives it back, so that the clerk types the
    // corrected rate, or leaves, from where he was instead of from nowhere.
    try {
        // Each step below raises on failure, in this order: currency, number, base-currency rule,
        // store. A failure in any of them stores nothing.
        const QString currency = EditCurrencyID->text().trimmed();
        if (currency.isEmpty())
            raise_error(QStringLiteral("No Currency is selected, exit."));
        const double rate = parse_rate(EditRate->text());
        check_base_currency_rate(currency, rvglobal1().CompCur(), rate);
        store_currency_rate(currency, QDate::currentDate(), rate);
    } catch (...) {
        EditRate->setFocus();
        throw;
    }
    // Reached only after the rate was stored.
    Tfrm_zlst3::Process_detail();
}

#include "moc_zcurrate.cpp"
