// What the screen tests' session does through the server and on a document screen. Kept out of the
// header so that the many tests including it do not recompile when the query routine or the document
// screen's header changes.

#include "support/screen_fixture.h"

#include "dataaccess/client/remote_query.h"
#include "framework/zdocument.h"

QString ScreenSession::scalar(const QString &sql) const
{
    TdbOClientDataset *q = dm_master1->cds_query;
    select(sql, q);
    const QString value = q->IsEmpty() ? QString() : q->Field(0)->asString().trimmed();
    q->Close();
    return value;
}

void ScreenSession::select(const QString &sql, TdbOClientDataset *q) const
{
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), q ? q : dm_master1->cds_query,
                     sql);
}

void ScreenSession::exec(const QString &sql) const
{
    try {
        run_remote_query(dm_master1->client_connection, QStringLiteral("ExecSql"), dm_master1->cds_query,
                         sql);
    } catch (const AppError &e) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(e.message()));
        throw;
    }
}

QString ScreenSession::save(Tfrm_zdocument *f) const
{
    const QString keyNo = f->ds_qxh->FieldByName(QStringLiteral("KEYNO"))->asString();
    boxes->clear();
    click(f->btn_ok);
    return keyNo;
}

void ScreenSession::refuseLine(Tfrm_zdocument *f, const QString &message) const
{
    boxes->clear();
    click(f->btn_detailok);
    QCOMPARE(boxes->last_text(), message);
    QVERIFY(f->DetailShown());
}
