#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TdbOClientDataset;

// The rules of the rights screen that need no window: which positions a program offers, the rights
// string a save stores, and the statement that stores it.

// A program offers rights position n when its caption n in the catalogue is not empty.
bool function_offered(const QString &caption);

// The twelve "Y"/"N" a save stores: for a position the program offers, "Y" when its box is ticked; for a
// position without a caption, whose box the screen does not show, what was loaded for it (the right to
// see prices and amounts is kept that way for a program that names no caption for it). captions and
// ticked hold one entry per position, loaded the twelve stored ("" when the user had no row); missing
// entries count as empty, unticked and "N".
QString rights_to_store(const QList<bool> &ticked, const QStringList &captions, const QString &loaded);

// A grant needs a user and a program: raises otherwise ("E": English, any other code Chinese).
void check_grant_target(const QString &userId, const QString &programId, const QString &language);

// Stores rights (twelve "Y"/"N") of a user for a program at time now by staff through row, the RV_SECU
// row of that user and program as it was read (empty when there was none): a new row when there was none
// (first and last stamps both now and staff), else the twelve positions and the last stamps over the
// version read. Raises the changed-elsewhere message when another workstation stored the row meanwhile
// (changed it, or made it first); row then holds what was read, unchanged.
void store_grant(TdbOClientDataset &row, const QString &userId, const QString &programId,
                 const QString &rights, const QDateTime &now, const QString &staff);

// The users who may be granted rights: those in service, the supervisor left out (he has every right),
// in id order.
QStringList grantable_users();

// A program of the catalogue as the program list shows it.
struct CatalogueProgram
{
    QString programId;
    QString chineseDescription;
    QString description;
};
// Every program of the catalogue, in id order: also those reached from another screen rather than from a
// menu (a letter run from the case list), which need their rights as much.
QList<CatalogueProgram> catalogue_programs();

// The twelve rights captions of the program in the catalogue; twelve empty ones for a program it does
// not have.
QStringList program_right_captions(const QString &programId);

// Reads into row the RV_SECU row of the user for the program (none when he has no rights there yet).
void read_grant_row(TdbOClientDataset &row, const QString &userId, const QString &programId);
// The twelve "Y"/"N" of row as it was read; empty when the user has no row for the program.
QString stored_rights(TdbOClientDataset &row);

// The status line after a program was chosen and after a save ("E": English, any other code Chinese).
QString program_selected_text(const QString &programId, const QString &language);
QString rights_saved_text(const QString &programId, const QString &language);
