/* A block of keys drawn in one call: a document's save asks for the keys of all its new lines at once
   instead of one request per line. The generator is advanced once by the count, so the block is the
   count keys that follow the last key handed out, in the order and the width GENKEYNO gives them, and no
   other caller can draw a key inside the block. The keys come as one row each, the lowest first. */

CREATE EXCEPTION E_KEY_BLOCK_SIZE 'A block of keys needs a count from 1 to 10000';

SET TERM ^ ;

CREATE OR ALTER PROCEDURE GENKEYBLOCK (IGENNAME VARCHAR(31), ICOUNT INTEGER)
RETURNS (TKEYNO VARCHAR(15))
AS
DECLARE VARIABLE g VARCHAR(31);
DECLARE VARIABLE last_no BIGINT;
DECLARE VARIABLE n BIGINT;
DECLARE VARIABLE w SMALLINT;
BEGIN
    IF (ICOUNT IS NULL OR ICOUNT < 1 OR ICOUNT > 10000) THEN
        EXCEPTION E_KEY_BLOCK_SIZE;
    g = LOWER(TRIM(COALESCE(IGENNAME, '')));
    IF (g = '') THEN
        g = 'genno';
    IF (g = 'genno') THEN
    BEGIN
        last_no = GEN_ID(GENNO, ICOUNT);
        w = 14;
    END
    ELSE IF (g = 'itemno') THEN
    BEGIN
        last_no = GEN_ID(ITEMNO, ICOUNT);
        w = 8;
    END
    ELSE IF (g = 'no8') THEN
    BEGIN
        last_no = GEN_ID(NO8, ICOUNT);
        w = 8;
    END
    ELSE IF (g = 'no1') THEN
    BEGIN
        last_no = GEN_ID(NO1, ICOUNT);
        w = 6;
    END
    ELSE
        EXCEPTION E_UNKNOWN_GENERATOR 'Unknown key generator: ' || g;

    n = last_no - ICOUNT + 1;
    WHILE (n <= last_no) DO
    BEGIN
        TKEYNO = CAST(n AS VARCHAR(20));
        IF (CHAR_LENGTH(TKEYNO) < w) THEN
            TKEYNO = LPAD(TKEYNO, w, '0');
        SUSPEND;
        n = n + 1;
    END
END^

SET TERM ; ^

/* ---- Rights of the program's database user and of the posting code ---- */

GRANT USAGE ON EXCEPTION E_KEY_BLOCK_SIZE TO WOLAN;
GRANT EXECUTE ON PROCEDURE GENKEYBLOCK TO WOLAN;
GRANT USAGE ON SEQUENCE GENNO TO PROCEDURE GENKEYBLOCK;
GRANT USAGE ON SEQUENCE ITEMNO TO PROCEDURE GENKEYBLOCK;
GRANT USAGE ON SEQUENCE NO1 TO PROCEDURE GENKEYBLOCK;
GRANT USAGE ON SEQUENCE NO8 TO PROCEDURE GENKEYBLOCK;
