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

CREATE OR ALTER TRIGGER QXTYPEH_KEY FOR QXTYPEH
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM QXTYPEL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^

CREATE OR ALTER TRIGGER BALANCEH_KEY FOR BALANCEH
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM BALANCEL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^

CREATE OR ALTER TRIGGER RETURNVH_KEY FOR RETURNVH
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM RETURNVL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^

CREATE OR ALTER TRIGGER RETURNCH_KEY FOR RETURNCH
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM RETURNCL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^

CREATE OR ALTER TRIGGER RETURNIH_KEY FOR RETURNIH
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM RETURNIL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^

CREATE OR ALTER TRIGGER SCRAPH_KEY FOR SCRAPH
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM SCRAPL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^

CREATE OR ALTER TRIGGER TRANWHH_KEY FOR TRANWHH
ACTIVE BEFORE UPDATE POSITION 1
AS
BEGIN
    IF (NEW.KEYNO IS DISTINCT FROM OLD.KEYNO AND EXISTS (SELECT 1 FROM TRANWHL WHERE KEYNO = OLD.KEYNO)) THEN
        EXCEPTION E_KEY_RENAME '错误:[ ' || OLD.KEYNO || ' ] 已有明细,表头的键值不能修改 !';
END^

SET TERM ; ^

GRANT USAGE ON EXCEPTION E_KEY_RENAME TO WOLAN;
