/* Marks the database's own code sets for one step inside its trigger chain, and the user the program
   attaches as.

   The program's server attaches as the database user WOLAN, never as the owner. WOLAN holds a clerk's
   rights only (each table's grants stand beside the table or in its document's script): it reads what
   the screens read and writes documents, their lines and the master data, but only the columns a clerk
   may change; stock, ledger and layer rows, derived columns and counters are written by the triggers and
   procedures that post, which hold those rights themselves (GRANT ... TO TRIGGER / TO PROCEDURE). WOLAN
   may run no DDL. Whoever opens the file as its owner (isql) can do everything, as with any database.

   A few guards depend on which row is being written, which rights cannot tell: a payable made by a goods
   receipt changes only with its receipt, and the lines of a document being deleted need not bring its
   totals up to date on the way. The code that may pass such a guard puts a row into POSTING_MARK (a
   temporary table of the transaction) for the row concerned and takes it out again; WOLAN has no right
   to write the table nor to run the procedures that do, so no client statement can set a mark. A
   failing statement takes its marks back with it. */

CREATE GLOBAL TEMPORARY TABLE POSTING_MARK (
    MARK  VARCHAR(20) NOT NULL,
    KEYNO VARCHAR(30) NOT NULL,
    DEPTH INTEGER NOT NULL
) ON COMMIT DELETE ROWS;
/* One row per mark and key, found by its index: a save posting thousands of lines sets and clears the
   same few marks thousands of times, and a row inserted and deleted each time would stay behind as a
   deleted version until the transaction ends, which every later look would read again. */
CREATE UNIQUE INDEX UX_POSTING_MARK ON POSTING_MARK (MARK, KEYNO);

SET TERM ^ ;

CREATE OR ALTER PROCEDURE POSTING_MARK_SET (IMARK VARCHAR(20), IKEYNO VARCHAR(30))
AS
BEGIN
    UPDATE POSTING_MARK SET DEPTH = DEPTH + 1 WHERE MARK = :IMARK AND KEYNO = COALESCE(:IKEYNO, '');
    IF (ROW_COUNT = 0) THEN
        INSERT INTO POSTING_MARK (MARK, KEYNO, DEPTH) VALUES (:IMARK, COALESCE(:IKEYNO, ''), 1);
END^

CREATE OR ALTER PROCEDURE POSTING_MARK_CLEAR (IMARK VARCHAR(20), IKEYNO VARCHAR(30))
AS
BEGIN
    UPDATE POSTING_MARK SET DEPTH = DEPTH - 1
     WHERE MARK = :IMARK AND KEYNO = COALESCE(:IKEYNO, '') AND DEPTH > 0;
END^

CREATE OR ALTER FUNCTION POSTING_MARKED (IMARK VARCHAR(20), IKEYNO VARCHAR(30))
RETURNS BOOLEAN
AS
BEGIN
    RETURN EXISTS (SELECT 1 FROM POSTING_MARK WHERE MARK = :IMARK AND KEYNO = COALESCE(:IKEYNO, '')
                                                AND DEPTH > 0);
END^

SET TERM ; ^

GRANT SELECT, INSERT, UPDATE ON POSTING_MARK TO PROCEDURE POSTING_MARK_SET;
GRANT SELECT, UPDATE ON POSTING_MARK TO PROCEDURE POSTING_MARK_CLEAR;
GRANT SELECT ON POSTING_MARK TO FUNCTION POSTING_MARKED;
/* Asking whether a mark is set opens nothing. */
GRANT EXECUTE ON FUNCTION POSTING_MARKED TO WOLAN;
