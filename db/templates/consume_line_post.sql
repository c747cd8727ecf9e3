/* The body of the procedure posting one line of a document that takes stock out: unless the document
   is cancelled, CONSUME takes the line's quantity from the layers of its item and warehouse, first in,
   first out, one @MOVES@ row per layer, the ledger rows carrying the header's date, number and party
   (here its PARTY column). The header must be stored first. The procedure's parameters are (IKEYNO,
   IISEQ, IITEMNO, IWHVNO, IQTY, ISOURCENO, ..., ISTAFF); the script ends the body with what the document
   does besides, then END^. Written for terminator ^. */
AS
DECLARE VARIABLE status VARCHAR(1);
DECLARE VARIABLE bookdate TIMESTAMP;
DECLARE VARIABLE party VARCHAR(15);
DECLARE VARIABLE vtxno VARCHAR(15);
DECLARE VARIABLE prefixid VARCHAR(3);
BEGIN
    SELECT FIRST 1 COALESCE(STATUS, 'O'), BOOKDATE, @PARTY@, VTXNO, COALESCE(NULLIF(TRIM(PREFIXID), ''), '@PREFIX@')
      FROM @HEAD@ WHERE KEYNO = :IKEYNO
      INTO :status, :bookdate, :party, :vtxno, :prefixid;
    IF (ROW_COUNT = 0) THEN
        EXCEPTION @INVALID@ '错误:@KIND@ [' || COALESCE(IKEYNO, '') || '] 的表头不存在,不能保存明细 !';
    IF (status = 'X') THEN
        EXIT;
    EXECUTE PROCEDURE CONSUME('@MOVES@', :IKEYNO, :IISEQ, :IITEMNO, :IWHVNO, :IQTY, :bookdate, :prefixid,
                              :party, :ISOURCENO, :vtxno, :ISTAFF);
