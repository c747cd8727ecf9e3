/* Demo rows of production: the rights of the demo administrator on the production documents, the
   bills of material of the two tool boxes and an open production plan for them. Items are found by
   their names because their codes come from the key generator. */

INSERT INTO RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, FUNCTION6,
                     FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12,
                     FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'ADMIN', PROGRAMID, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'N', 'N', 'Y',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM RV_PGM WHERE PROGRAMID IN ('BOMDTL', 'ISSUEPLAN', 'ISSUE');

SET TERM ^ ;
EXECUTE BLOCK
AS
DECLARE VARIABLE product VARCHAR(15);
DECLARE VARIABLE bomkey VARCHAR(15);
DECLARE VARIABLE plankey VARCHAR(15);
DECLARE VARIABLE planno VARCHAR(15);
DECLARE VARIABLE k VARCHAR(15);
DECLARE VARIABLE seq INTEGER;
DECLARE VARIABLE item VARCHAR(15);
DECLARE VARIABLE req DOUBLE PRECISION;
BEGIN
    SELECT TKEYNO FROM GENKEYNO('genno') INTO :plankey;
    /* A number outside those the counters draw (no date 00/00/00), so that every database starts with
       its numbering counters unused. */
    planno = 'IO0000000001';
    INSERT INTO ISSUEPLANH (KEYNO, PREFIXID, VTXNO, BOOKDATE, REMARK, STATUS, FIRSTUPDATE, FIRSTSTAFF,
                            LASTUPDATE, LASTSTAFF)
    VALUES (:plankey, 'IO', :planno, CURRENT_DATE, '演示:本月工具箱生产计划', 'O', CURRENT_TIMESTAMP,
            'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');

    /* Each tool box: one housing, eight screws, one carton. */
    FOR SELECT ITEMNO FROM QXITEM WHERE CNAME IN ('工具箱(红)', '工具箱(蓝)') ORDER BY ITEMNO INTO :product DO
    BEGIN
        SELECT TKEYNO FROM GENKEYNO('genno') INTO :bomkey;
        INSERT INTO BOMH (KEYNO, PRODUCTNO, PRODUCTCNAME, GUIGE, WHUNITNO, VERNO, EFFECTIVEDATE, VPAUSE, REMARKH,
                          STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
        SELECT :bomkey, ITEMNO, CNAME, GUIGE, UNITVNO, 1, CURRENT_DATE, 'N', '', 'O', CURRENT_TIMESTAMP,
               'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
          FROM QXITEM WHERE ITEMNO = :product;
        seq = 0;
        FOR SELECT i.ITEMNO, c.req FROM (
                      SELECT '塑料外壳' cname, 1e0 req, 1 pos FROM RDB$DATABASE
            UNION ALL SELECT '螺丝', 8, 2 FROM RDB$DATABASE
            UNION ALL SELECT '包装纸箱', 1, 3 FROM RDB$DATABASE) c
            JOIN QXITEM i ON i.CNAME = c.cname
            ORDER BY c.pos
            INTO :item, :req DO
        BEGIN
            seq = seq + 1;
            INSERT INTO BOML (KEYNO, LINENO, SEQNO, ITEMNO, ITEMCNAME, GUIGE, REQUIREQTY, WHUNITNO, REMARK, STATUS,
                              FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
            SELECT :bomkey, :seq, :seq, ITEMNO, CNAME, GUIGE, :req, UNITVNO, '', 'O', CURRENT_TIMESTAMP,
                   'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
              FROM QXITEM WHERE ITEMNO = :item;
        END

        SELECT TKEYNO FROM GENKEYNO('genno') INTO :k;
        INSERT INTO ISSUEPLANL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, QTY, FINISHQTY, SOURCENO, REMARK,
                                STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
        SELECT :plankey, (SELECT COUNT(*) + 1 FROM ISSUEPLANL WHERE KEYNO = :plankey), ITEMNO, CNAME, GUIGE,
               UNITVNO, 100, 0, :k, '', 'O', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
          FROM QXITEM WHERE ITEMNO = :product;
    END
END^
SET TERM ; ^
