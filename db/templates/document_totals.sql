/* A document's line total (DTLSUMAMT) is the sum of its lines' amounts and its total (ALLAMT) that sum
   plus the other charges (OTAMT), whatever a client sends: a new header takes the sum of its lines, every
   change of a line's amount moves the header's line total by that change in the same transaction
   (DOC_LINE_AMOUNT_CHANGED, 140_procs_ledgers.sql), and an UPDATE from a client keeps the stored line
   total. Written for terminator ^. */
CREATE OR ALTER TRIGGER @HEAD@_BIU FOR @HEAD@
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    /* The line total is the lines' (DOC_LINES_AMOUNT_ADD), never the client's: the program's database user
       may not update it. */
    IF (INSERTING OR NEW.KEYNO IS DISTINCT FROM OLD.KEYNO) THEN
        NEW.DTLSUMAMT = ROUND(COALESCE((SELECT SUM(AMOUNT) FROM @LINES@ WHERE KEYNO = NEW.KEYNO), 0), 2);
    NEW.OTAMT = COALESCE(NEW.OTAMT, 0);
    NEW.ALLAMT = ROUND(COALESCE(NEW.DTLSUMAMT, 0) + NEW.OTAMT, 2);
END^

CREATE OR ALTER TRIGGER @LINES@_AIUD_TOTAL FOR @LINES@
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    IF (INSERTING) THEN
        EXECUTE PROCEDURE DOC_LINE_AMOUNT_CHANGED('@HEAD@', NULL, NULL, NEW.KEYNO, NEW.AMOUNT);
    ELSE IF (DELETING) THEN
        EXECUTE PROCEDURE DOC_LINE_AMOUNT_CHANGED('@HEAD@', OLD.KEYNO, OLD.AMOUNT, NULL, NULL);
    ELSE
        EXECUTE PROCEDURE DOC_LINE_AMOUNT_CHANGED('@HEAD@', OLD.KEYNO, OLD.AMOUNT, NEW.KEYNO, NEW.AMOUNT);
END^

GRANT EXECUTE ON PROCEDURE DOC_LINE_AMOUNT_CHANGED TO TRIGGER @LINES@_AIUD_TOTAL^
