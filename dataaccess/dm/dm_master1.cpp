#include "dataaccess/dm/dm_master1.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/dm/zdm_master.h"

Tdm_master1 *dm_master1 = nullptr;

namespace {

// Which stamp each business dataset gets before a post.
enum class Stamp { Document, Register, Plain };

const QList<std::pair<const char *, Stamp>> &stamped_datasets()
{
    static const QList<std::pair<const char *, Stamp>> list = {
        {"cds_qxtypeh", Stamp::Document},
        {"cds_qxtypel", Stamp::Document},
        {"cds_qxitem", Stamp::Register},
        {"cds_vendor", Stamp::Register},
        {"cds_customer", Stamp::Register},
        {"cds_hetong", Stamp::Register},
        {"cds_vendorprice", Stamp::Register},
        {"cds_custprice", Stamp::Register},
        {"cds_guding", Stamp::Register},
        {"cds_poh", Stamp::Document},
        {"cds_pol", Stamp::Document},
        {"cds_stockinh", Stamp::Document},
        {"cds_stockinl", Stamp::Document},
        {"cds_SOH", Stamp::Document},
        {"cds_SOL", Stamp::Document},
        {"cds_SaleH", Stamp::Document},
        {"cds_SaleL", Stamp::Document},
        {"cds_issueplanh", Stamp::Document},
        {"cds_issueplanl", Stamp::Document},
        {"cds_IssueH", Stamp::Document},
        {"cds_IssueL", Stamp::Document},
        {"cds_IssueProdH", Stamp::Document},
        {"cds_IssueProdL", Stamp::Document},
        {"cds_prodH", Stamp::Document},
        {"cds_prodL", Stamp::Document},
        {"cds_Bomh", Stamp::Document},
        {"cds_boml", Stamp::Document},
        {"cds_cashh", Stamp::Document},
        {"cds_aph", Stamp::Document},
        {"cds_apl", Stamp::Document},
        {"cds_arh", Stamp::Document},
        {"cds_arl", Stamp::Document},
        {"cds_othertranh", Stamp::Document},
        {"cds_mpfh", Stamp::Document},
        {"cds_mpfl", Stamp::Document},
        {"cds_LetterRec", Stamp::Plain},
        {"cds_reservingamount", Stamp::Plain},
        {"cds_sproxyfile", Stamp::Plain},
        // datasets no screen opens keep the stamp of their kind
        {"cds_balanceh", Stamp::Document},
        {"cds_balancel", Stamp::Document},
        {"cds_returnvh", Stamp::Document},
        {"cds_returnvl", Stamp::Document},
        {"cds_returnch", Stamp::Document},
        {"cds_returncl", Stamp::Document},
        {"cds_returnih", Stamp::Document},
        {"cds_returnil", Stamp::Document},
        {"cds_ScrapH", Stamp::Document},
        {"cds_ScrapL", Stamp::Document},
        {"cds_tranwhh", Stamp::Document},
        {"cds_tranwhl", Stamp::Document},
        {"cds_qxitemprice", Stamp::Register},
        {"cds_unittran", Stamp::Register},
    };
    return list;
}

template <typename T>
T *member(const QList<TdbOClientDataset *> &datasets, const char *name)
{
    T *ds = qobject_cast<T *>(find_dataset(datasets, QString::fromLatin1(name)));
    Q_ASSERT(ds);
    return ds;
}

} // namespace

// Until login points it at the server, nothing is sent through this module's connection.
Tdm_master1::Tdm_master1(QObject *parent)
    : TDataModule(parent, NOT_CONNECTED_PORT)
{
    dm_master1 = this;
    // The client layer's messages speak the session's language.
    set_message_language_source([] { return dm_master1 ? dm_master1->LanguageID : QStringLiteral("C"); });
    // 1. the session's settings start with their creation values (the members' initialisers)
    RVglobal1 = new TRVglobal(this);
    install_rvglobal1(RVglobal1);
    create_datasets();
    // 2. the wiring every data module gives its datasets
    wire_datasets();
    bind_rules();
}

Tdm_master1::~Tdm_master1()
{
    install_rvglobal1(nullptr);
    if (dm_master1 == this) {
        dm_master1 = nullptr;
        set_message_language_source(nullptr);
    }
}

void Tdm_master1::create_datasets()
{
    for (const TableDatasetDef &def : dm_master1_table_defs())
        m_datasets << create_table_dataset(this, def, client_connection);
    for (const ScratchDatasetDef &def : dm_master1_scratch_defs())
        m_datasets << create_scratch_dataset(this, def, client_connection);

    const std::pair<TdbOClientDataset **, const char *> plain[] = {
        {&cds_setup, "cds_setup"},
        {&cds_qxtypeh, "cds_qxtypeh"},
        {&cds_qxtypel, "cds_qxtypel"},
        {&cds_qxitem, "cds_qxitem"},
        {&cds_vendor, "cds_vendor"},
        {&cds_customer, "cds_customer"},
        {&cds_hetong, "cds_hetong"},
        {&cds_vendorprice, "cds_vendorprice"},
        {&cds_custprice, "cds_custprice"},
        {&cds_guding, "cds_guding"},
        {&cds_poh, "cds_poh"},
        {&cds_pol, "cds_pol"},
        {&cds_stockinh, "cds_stockinh"},
        {&cds_stockinl, "cds_stockinl"},
        {&cds_SOH, "cds_SOH"},
        {&cds_SOL, "cds_SOL"},
        {&cds_SaleH, "cds_SaleH"},
        {&cds_SaleL, "cds_SaleL"},
        {&cds_issueplanh, "cds_issueplanh"},
        {&cds_issueplanl, "cds_issueplanl"},
        {&cds_IssueH, "cds_IssueH"},
        {&cds_IssueL, "cds_IssueL"},
        {&cds_IssueProdH, "cds_IssueProdH"},
        {&cds_IssueProdL, "cds_IssueProdL"},
        {&cds_prodH, "cds_prodH"},
        {&cds_prodL, "cds_prodL"},
        {&cds_Bomh, "cds_Bomh"},
        {&cds_boml, "cds_boml"},
        {&cds_cashh, "cds_cashh"},
        {&cds_cashl, "cds_cashl"},
        {&cds_aph, "cds_aph"},
        {&cds_apl, "cds_apl"},
        {&cds_arh, "cds_arh"},
        {&cds_arl, "cds_arl"},
        {&cds_othertranh, "cds_othertranh"},
        {&cds_othertranl, "cds_othertranl"},
        {&cds_othertrantype1, "cds_othertrantype1"},
        {&cds_mpfh, "cds_mpfh"},
        {&cds_mpfl, "cds_mpfl"},
        {&cds_mpfbank, "cds_mpfbank"},
        {&cds_LetterRec, "cds_LetterRec"},
        {&cds_reservingamount, "cds_reservingamount"},
        {&cds_sproxyfile, "cds_sproxyfile"},
        {&cds_query, "cds_query"},
        {&cds_query2, "cds_query2"},
        {&cds_MasterList, "cds_MasterList"},
        {&cds_DetailList, "cds_DetailList"},
    };
    for (const auto &[ptr, name] : plain)
        *ptr = member<TdbOClientDataset>(m_datasets, name);
    const std::pair<TKWClientDataset **, const char *> stamping[] = {
        {&cds_rtf, "cds_rtf"},     {&cds_lettertype, "cds_lettertype"}, {&cds_work1, "cds_work1"},
        {&cds_work2, "cds_work2"}, {&cds_work3, "cds_work3"},           {&cds_work4, "cds_work4"},
        {&cds_work5, "cds_work5"},
    };
    for (const auto &[ptr, name] : stamping)
        *ptr = member<TKWClientDataset>(m_datasets, name);
}

void Tdm_master1::bind_rules()
{
    auto bind = [this](TdbOClientDataset::TDataSetNotifyEvent &event,
                       void (Tdm_master1::*handler)(TdbOClientDataset &)) {
        chain_handler(event, [this, handler](TdbOClientDataset &target) { (this->*handler)(target); });
    };
    for (const auto &[name, stamp] : stamped_datasets()) {
        TdbOClientDataset *ds = dataset(QString::fromLatin1(name));
        if (!ds)
            continue;
        switch (stamp) {
        case Stamp::Document:
            bind(ds->BeforePost, &Tdm_master1::cds_othertranhBeforePost);
            break;
        case Stamp::Register:
            bind(ds->BeforePost, &Tdm_master1::cds_qxitemBeforePost);
            break;
        case Stamp::Plain:
            bind(ds->BeforePost, &Tdm_master1::cds_paymenttypeBeforePost);
            break;
        }
    }
    bind(cds_cashl->BeforePost, &Tdm_master1::cds_cashlBeforePost);
    bind(cds_mpfbank->BeforePost, &Tdm_master1::cds_mpfbankBeforePost);
    bind(cds_lettertype->BeforePost, &Tdm_master1::cds_lettertypeBeforePost);
    bind(cds_othertranl->OnNewRecord, &Tdm_master1::cds_othertranlNewRecord);
    // cds_rtf has no handler of its own: the stamping dataset stamps its rows.
}

void Tdm_master1::cds_othertranhBeforePost(TdbOClientDataset &ds)
{
    stamp_audit_fields(ds);
}

void Tdm_master1::cds_qxitemBeforePost(TdbOClientDataset &ds)
{
    stamp_audit_fields(ds);
}

void Tdm_master1::cds_paymenttypeBeforePost(TdbOClientDataset &ds)
{
    stamp_audit_fields(ds);
}

void Tdm_master1::cds_cashlBeforePost(TdbOClientDataset &ds)
{
    const QDateTime now = server_timestamp();
    if (!now.isValid())
        raise_error(QStringLiteral("Cannot read the server time; the record was not saved."));
    // Only a new movement line gets its first staff; its creation time is the one the cash screen gave
    // the line when it made it, not the time of the post. An edit changes only the "last" columns.
    stamp_audit_columns(
        ds, now, rvglobal1().UserCode(), FirstStamp::NewOnly, [](TDataField *field, const QVariant &value) {
            if (field->FieldName().compare(QLatin1String("FIRSTUPDATE"), Qt::CaseInsensitive) != 0)
                field->setValue(value);
        });
}

void Tdm_master1::cds_mpfbankBeforePost(TdbOClientDataset &ds)
{
    if (field_text_empty(ds, "BANKNAME"))
        raise_error(QStringLiteral("Bank Name empty !"));
    stamp_audit_fields(ds);
}

void Tdm_master1::cds_lettertypeBeforePost(TdbOClientDataset &ds)
{
    TDataField *rtf = ds.FieldByName(QStringLiteral("RTFID"));
    RoutineDataset work;
    check_value_exists(client_connection, &work,
                       QStringLiteral("select RTFID from rv_rtf where rtfid=") + quoted_str(rtf->asString()),
                       1, rtf, rtf->value(), QStringLiteral("RTFID"));
    stamp_audit_fields(ds);
}

void Tdm_master1::cds_othertranlNewRecord(TdbOClientDataset &ds)
{
    ds.FieldByName(QStringLiteral("CHEQUENO"))->setValue(QString(QLatin1StringView("")));
}

#include "moc_dm_master1.cpp"
