/* What every document line trigger does the same way, kept here once and called from the line
   triggers of the 2xx scripts.

   LINE_KEY: a line's own key (the key later documents name it by). A change that sends no key keeps
   the stored one; a line that has none draws the next 'genno' key, so a client that sends none still
   stores a line others can name.

   POSTED_COUNTER: a quantity only the database's postings move (received, delivered, used, completed).
   A new line starts at 0; a change keeps the stored value unless a posting runs (DB_POSTING set in the
   transaction by the posting procedures), whatever the client sent. */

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
    IF (IINSERTING) THEN
        OCOUNT = 0;
    ELSE IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'DB_POSTING') IS NULL) THEN
        OCOUNT = IOLDCOUNT;
    ELSE
        OCOUNT = INEWCOUNT;
END^

SET TERM ; ^
