/* What every document line trigger does the same way, kept here once and called from the line
   triggers of the 2xx scripts.

   LINE_KEY: a line's own key (the key later documents name it by). A change that sends no key keeps
   the stored one; a line that has none draws the next 'genno' key, so a client that sends none still
   stores a line others can name.

   POSTED_COUNTER: a quantity or amount only the database's postings move (received, delivered, used,
   completed; a balance, a paid amount). A new row starts at 0, whatever the client sent; a change comes
   only from the posting code, since the program's database user has no right to update the column.

   A header that has lines keeps its key: each document script refuses the change (E_KEY_RENAME), which
   would leave the lines without their header. */

CREATE EXCEPTION E_KEY_RENAME 'A header with lines keeps its key';

SET TERM ^ ;

CREATE OR ALTER PROCEDURE LINE_KEY (IUPDATING BOOLEAN, INEWKEY VARCHAR(15), IOLDKEY VARCHAR(15))
RETURNS (OKEY VARCHAR(15))
AS
BEGIN
    OKEY = INEWKEY;
    IF (IUPDATING AND COALESCE(TRIM(OKEY), '') = '') THEN
        OKEY = IOLDKEY;
    IF (COALESCE(TRIM(OKEY), '') = '') THEN
        SELECT TKEYNO FROM GENKEYNO('genno') INTO :OKEY;
END^

CREATE OR ALTER PROCEDURE POSTED_COUNTER (IINSERTING BOOLEAN, INEWCOUNT DOUBLE PRECISION,
                                          IOLDCOUNT DOUBLE PRECISION)
RETURNS (OCOUNT DOUBLE PRECISION)
AS
BEGIN
    OCOUNT = IIF(IINSERTING, 0, INEWCOUNT);
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

SET TERM ^ ;

/* @expand header_key
HEAD QXTYPEH
LINES QXTYPEL
@end */

/* @expand header_key
HEAD BALANCEH
LINES BALANCEL
@end */

/* @expand header_key
HEAD RETURNVH
LINES RETURNVL
@end */

/* @expand header_key
HEAD RETURNCH
LINES RETURNCL
@end */

/* @expand header_key
HEAD RETURNIH
LINES RETURNIL
@end */

/* @expand header_key
HEAD SCRAPH
LINES SCRAPL
@end */

/* @expand header_key
HEAD TRANWHH
LINES TRANWHL
@end */

SET TERM ; ^

GRANT USAGE ON EXCEPTION E_KEY_RENAME TO WOLAN;
