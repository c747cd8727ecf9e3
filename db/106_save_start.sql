/* What a document's save asks of the database before it sends its rows, in one call instead of three:
   its number when it has none yet (IDOCID empty: no number), the keys of its new lines as one block from
   GENKEYBLOCK (ICOUNT 0: none), and the server's time for every stamp of the save. One row per key, the
   lowest first, each carrying the number and the time; one row with a null key when no key is asked. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE SP_DOCSAVESTART (IDOCID VARCHAR(15), IDATE TIMESTAMP, IPREFIX VARCHAR(10),
    IGENNAME VARCHAR(31), ICOUNT INTEGER)
RETURNS (ODOCNO VARCHAR(15), OTIMESTAMP TIMESTAMP, TKEYNO VARCHAR(15))
AS
BEGIN
    OTIMESTAMP = CURRENT_TIMESTAMP;
    ODOCNO = NULL;
    IF (COALESCE(IDOCID, '') <> '') THEN
        SELECT ODOCNO FROM SP_GETNEWDOCNO(:IDOCID, :IDATE, :IPREFIX) INTO :ODOCNO;
    TKEYNO = NULL;
    IF (COALESCE(ICOUNT, 0) < 1) THEN
    BEGIN
        SUSPEND;
        EXIT;
    END
    FOR SELECT TKEYNO FROM GENKEYBLOCK(:IGENNAME, :ICOUNT) INTO :TKEYNO DO
        SUSPEND;
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT EXECUTE ON PROCEDURE SP_DOCSAVESTART TO WOLAN;
