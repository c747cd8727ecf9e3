/* A stock document (here the @KIND@) that brings a payable or receivable (here @LEDGER@, DOC_SET_LEDGER in
   140_procs_ledgers.sql) whose SOURCENO is the document's number: a new valid document brings it (its
   lines follow it), and deleting the document takes its lines with it (each undoes its posting as a
   deleted line does) and the ledger row, which must have no payments. PARTY and PARTY_NAME are the
   header's vendor or customer columns. Written for terminator ^. */
CREATE OR ALTER TRIGGER @HEAD@_AI FOR @HEAD@
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
    IF (COALESCE(NEW.STATUS, 'O') <> 'X') THEN
        EXECUTE PROCEDURE DOC_SET_LEDGER('@LEDGER@', '@KIND@', NEW.VTXNO, NEW.VTXNO, NEW.BOOKDATE, NEW.@PARTY@,
                                         NEW.@PARTY_NAME@, NEW.ALLAMT, 'O',
                                         COALESCE(NEW.LASTSTAFF, NEW.FIRSTSTAFF));
END^

CREATE OR ALTER TRIGGER @HEAD@_BD FOR @HEAD@
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    EXECUTE PROCEDURE DOC_CHECK_UNPAID('@LEDGER@', '@KIND@', OLD.VTXNO, '删除');
    /* The document goes: its lines need not bring its totals up to date on the way. */
    EXECUTE PROCEDURE POSTING_MARK_SET('DOC_DELETING', OLD.KEYNO);
    DELETE FROM @LINES@ WHERE KEYNO = OLD.KEYNO;
    EXECUTE PROCEDURE POSTING_MARK_CLEAR('DOC_DELETING', OLD.KEYNO);
    EXECUTE PROCEDURE DOC_DELETE_LEDGER('@LEDGER@', OLD.VTXNO);
END^

GRANT EXECUTE ON PROCEDURE DOC_SET_LEDGER TO TRIGGER @HEAD@_AI^
GRANT DELETE ON @LINES@ TO TRIGGER @HEAD@_BD^
GRANT EXECUTE ON PROCEDURE DOC_CHECK_UNPAID TO TRIGGER @HEAD@_BD^
GRANT EXECUTE ON PROCEDURE DOC_DELETE_LEDGER TO TRIGGER @HEAD@_BD^
GRANT EXECUTE ON PROCEDURE POSTING_MARK_CLEAR TO TRIGGER @HEAD@_BD^
GRANT EXECUTE ON PROCEDURE POSTING_MARK_SET TO TRIGGER @HEAD@_BD^
