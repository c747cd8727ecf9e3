/*
 * Reads one picture row of RV_IMAGE and builds, without running them, the statements that remove a
 * picture or store a new one. load_stored_picture runs its query on the data module's shared
 * cds_query1 and closes it again before returning. store_picture_statements fills a row on a clone
 * of the picture dataset with cached updates and hands back its pending statements. Nothing is
 * sent to the server here, so the caller can send the statements together with the record's own
 * save.
 */
#include "framework/zimage_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <memory>

namespace {

// DESCRIPTION of RV_IMAGE holds the path the picture came from, this long at most.
constexpr int kDescriptionSize = 120;

} // namespace

std::optional<TStoredPicture> load_stored_picture(const QString &imageId)
{
    // The dataset is shared with other code, which is why it is closed at the end once the values
    // are copied.
    TdbOClientDataset *q = zdm_master->cds_query1;
    run_remote_query(
        zdm_master->client_connection, QStringLiteral("MetaSql"), q,
        QStringLiteral("select Description,ContentWidth,ContentHeight,ImageContent from RV_image "
                       "where ImageID=")
            + quoted_str(imageId));
    std::optional<TStoredPicture> picture;
    // A dataset that did not open, or that found no row, leaves picture empty, which callers take
    // as "not stored".
    if (q->Active() && !q->IsEmpty())
        picture = TStoredPicture{q->FieldByName(QStringLiteral("Description"))->asString(),
                                 q->FieldByName(QStringLiteral("ContentWidth"))->asInteger(),
                                 q->FieldByName(QStringLiteral("ContentHeight"))->asInteger(),
                                 q->FieldByName(QStringLiteral("ImageContent"))->asBytes()};
    // Runs on both paths, after the field values are already held in picture.
    q->Close();
    return picture;
}

QString delete_picture_statement(const QString &imageId)
{
    return QStringLiteral("delete from rv_image where ImageID=") + quoted_str(imageId);
}

QStringList store_picture_statements(const QString &imageId, const TStoredPicture &picture)
{
    // The clone is owned here and freed on return, also when one of the field calls throws.
    std::unique_ptr<TdbOClientDataset> row(clone_client_dataset(zdm_master->cds_image));
    // "1=2" matches no row, so opening fetches nothing and the appended row is the only one in the
    // dataset.
    row->setFilter(QStringLiteral("1=2"));
    row->setCachedUpdates(true);
    row->Open();
    row->Append();
    row->FieldByName(QStringLiteral("IMAGEID"))->setAsString(imageId);
    // A 150-character source path is stored as its first 120 characters, and a shorter one as it
    // is.
    row->FieldByName(QStringLiteral("DESCRIPTION"))->setAsString(picture.description.left(kDescriptionSize));
    row->FieldByName(QStringLiteral("CONTENTWIDTH"))->setAsInteger(picture.width);
    row->FieldByName(QStringLiteral("CONTENTHEIGHT"))->setAsInteger(picture.height);
    row->FieldByName(QStringLiteral("IMAGECONTENT"))->setAsBytes(picture.content);
    // Both staff fields get the same user because the row is new.
    row->FieldByName(QStringLiteral("FIRSTSTAFF"))->setAsString(rvglobal1().UserCode());
    row->FieldByName(QStringLiteral("LASTSTAFF"))->setAsString(rvglobal1().UserCode());
    row->Post();
    return row->PendingStatements();
}
