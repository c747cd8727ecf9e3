/*
 * Builds the session's master data module. It registers itself as the global dm_master1, installs
 * the session settings and creates every dataset from its definitions. It then binds the named
 * pointer members to those datasets and attaches before-post handlers that stamp audit fields and
 * check a few columns. Order matters: create_datasets sets the pointers before bind_rules reads
 * cds_mpfbank and cds_lettertype.
 */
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

// Set by the constructor and cleared only by the destructor of the instance it points at. Code in
// this document tests it for null before use.
Tdm_master1 *dm_master1 = nullptr;

namespace {

// Which stamp each business dataset gets before a post.
enum class Stamp { Document, Register, Plain };

// Names listed here but not created by this module are skipped when handlers are bound.
const QList<std::pair<const char *, Stamp>> &stamped_datasets()
{
    static const QList<std::pair<const char *, Stamp>> list = {
        {"cds_qxitem", Stamp::Register},
        {"cds_vendor", Stamp::Register},
        {"cds_customer", Stamp::Register},
        {"cds_hetong", Stamp::Register},
        {"cds_vendorprice", Stamp::Register},
        {"cds_custprice", Stamp::Register},
        {"cds_guding", Stamp::Register},
        {"cds_LetterRec", Stamp::Plain},
        {"cds_reservingamount", Stamp::Plain},
        {"cds_sproxyfile", Stamp::Plain},
        // Datasets no screen opens keep the stamp of their kind. The tables of the documents that have a
        // screen are declared with their definitions and stamped as documents when they are made.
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
    // qobject_cast yields null when the name is missing or the dataset is of another class; in
    // debug builds the assert stops there.
    T *ds = qobject_cast<T *>(find_dataset(datasets, QString::fromLatin1(name)));
    Q_ASSERT(ds);
    return ds;
}

} // namespace

// Until login points it at the server, nothing is sent through this module's connection.
Tdm_master1::Tdm_master1(QObject *parent)
    : TDataModule(parent, NOT_CONNECTED_PORT)
{
    // Set first, so the language lambda below can find this module while construction goes on.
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
    // Only the instance the global still points at clears it and the language source, so
    // destroying any other instance leaves the live one hooked up.
    if (dm_master1 == this) {
        dm_master1 = nullptr;
        set_message_language_source(nullptr);
    }
}

void Tdm_master1::create_datasets()
{
    // Table datasets first, then work datasets, all on this module's connection and created with
    // this module as parent.
    for (const TableDatasetDef &def : dm_master1_table_defs())
        m_datasets << create_table_dataset(this, def, client_connection);
    for (const ScratchDatasetDef &def : dm_master1_scratch_defs())
        m_datasets << create_scratch_dataset(this, def, client_connection);

    const std::pair<TdbOClientDataset **, const char *> plain[] = {
        {&cds_setup, "cds_setup"},
        {&cds_qxitem, "cds_qxitem"},
        {&cds_vendor, "cds_vendor"},
        {&cds_customer, "cds_customer"},
        {&cds_hetong, "cds_hetong"},
        {&cds_vendorprice, "cds_vendorprice"},
        {&cds_custprice, "cds_custprice"},
        {&cds_guding, "cds_guding"},
        {&cds_othertrantype1, "cds_othertrantype1"},
        {&cds_mpfbank, "cds_mpfbank"},
        {&cds_LetterRec, "cds_LetterRec"},
        {&cds_reservingamount, "cds_reservingamount"},
        {&cds_sproxyfile, "cds_sproxyfile"},
        {&cds_query, "cds_query"},
        {&cds_query2, "cds_query2"},
        {&cds_MasterList, "cds_MasterList"},
        {&cds_DetailList, "cds_DetailList"},
    };
    // Each pointer member is looked up by its dataset name among the datasets just created.
    for (const auto &[ptr, name] : plain)
        *ptr = member<TdbOClientDataset>(m_datasets, name);
    // These members are looked up as TKWClientDataset, so their definitions must produce that
    // class for the cast to succeed.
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
        // The lambda keeps the member-function pointer and calls it on this module with the
        // dataset that raised the event.
        chain_handler(event, [this, handler](TdbOClientDataset &target) { (this->*handler)(target); });
    };
    for (const auto &[name, stamp] : stamped_datasets()) {
        TdbOClientDataset *ds = dataset(QString::fromLatin1(name));
        if (!ds)
            continue;
        // The three kinds go to three handlers, and each of them calls stamp_audit_fields alone.
        switch (stamp) {
        case Stamp::Document:
            bind(ds->BeforePost, &Tdm_master1::cds_documentBeforePost);
            break;
        case Stamp::Register:
            bind(ds->BeforePost, &Tdm_master1::cds_qxitemBeforePost);
            break;
        case Stamp::Plain:
            bind(ds->BeforePost, &Tdm_master1::cds_paymenttypeBeforePost);
            break;
        }
    }
    // Bound outside the list: cds_mpfbank is not listed there, and cds_lettertype checks a column
    // before it stamps.
    bind(cds_mpfbank->BeforePost, &Tdm_master1::cds_mpfbankBeforePost);
    bind(cds_lettertype->BeforePost, &Tdm_master1::cds_lettertypeBeforePost);
    // cds_rtf has no handler of its own: the stamping dataset stamps its rows.
}

void Tdm_master1::cds_documentBeforePost(TdbOClientDataset &ds)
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

void Tdm_master1::cds_mpfbankBeforePost(TdbOClientDataset &ds)
{
    // The check comes before the stamp, so a row with an empty bank name is not stamped.
    if (field_text_empty(ds, "BANKNAME"))
        raise_error(QStringLiteral("Bank Name empty !"));
    stamp_audit_fields(ds);
}

void Tdm_master1::cds_lettertypeBeforePost(TdbOClientDataset &ds)
{
    TDataField *rtf = ds.FieldByName(QStringLiteral("RTFID"));
    RoutineDataset work;
    // Looks up the current RTFID value in rv_rtf through a work dataset of this call's own, before
    // the row is stamped.
    check_value_exists(client_connection, &work,
                       QStringLiteral("select RTFID from rv_rtf where rtfid=") + quoted_str(rtf->asString()),
                       1, rtf, rtf->value(), QStringLiteral("RTFID"));
    stamp_audit_fields(ds);
}

#include "moc_dm_master1.cpp"
