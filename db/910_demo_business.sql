/* Demo rows of the business tables: sample codes of the five basic-code types, unit conversions,
   items, vendors and customers. Codes drawn from the key generators go through GENKEYNO, so the
   screens' own later draws never collide with them. */

/* Codes: type key, code, Chinese name, English name. */
SET TERM ^ ;
EXECUTE BLOCK
AS
BEGIN
    INSERT INTO QXTYPEL (KEYNO, VNO, CNAME, ENAME, REMARK, STATUS)
    SELECT TRIM(k), TRIM(v), TRIM(c), TRIM(e), '', 'O' FROM (
                  SELECT '60000000000301' k, 'RED' v, '红色' c, 'Red' e FROM RDB$DATABASE
        UNION ALL SELECT '60000000000301', 'BLUE', '蓝色', 'Blue' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000301', 'BLACK', '黑色', 'Black' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000301', 'WHITE', '白色', 'White' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000302', 'PCS', '个', 'Piece' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000302', 'BOX', '箱', 'Box' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000302', 'KG', '千克', 'Kilogram' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000302', 'G', '克', 'Gram' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000302', 'M', '米', 'Metre' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000303', 'RAW', '原材料', 'Raw material' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000303', 'PART', '半成品', 'Semi-finished part' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000303', 'FIN', '成品', 'Finished product' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000303', 'PKG', '包装材料', 'Packaging' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000306', 'WH01', '原料仓', 'Raw material store' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000306', 'WH02', '成品仓', 'Finished goods store' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000307', 'D01', '生产一线', 'Production line 1' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000307', 'D02', '生产二线', 'Production line 2' FROM RDB$DATABASE
        UNION ALL SELECT '60000000000307', 'QC', '品管部', 'Quality control' FROM RDB$DATABASE
    ) codes;
    UPDATE QXTYPEL SET FIRSTUPDATE = CURRENT_TIMESTAMP, FIRSTSTAFF = 'SUPERVISOR',
                       LASTUPDATE = CURRENT_TIMESTAMP, LASTSTAFF = 'SUPERVISOR'
     WHERE FIRSTUPDATE IS NULL;
END^
SET TERM ; ^

/* Unit conversions read by the unit-factor procedure: 1 box = 12 pieces, 1 kilogram = 1000 grams. */
INSERT INTO UNITTRAN (KEYNO, ZHQTY, ZHUNITVNO, ZHUNITCNAME, JBQTY, JBUNITVNO, JBUNITCNAME, REMARK, STATUS,
                      FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT TKEYNO, 1, 'BOX', '箱', 12, 'PCS', '个', '', 'O',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM GENKEYNO('genno');
INSERT INTO UNITTRAN (KEYNO, ZHQTY, ZHUNITVNO, ZHUNITCNAME, JBQTY, JBUNITVNO, JBUNITCNAME, REMARK, STATUS,
                      FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT TKEYNO, 1, 'KG', '千克', 1000, 'G', '克', '', 'O',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM GENKEYNO('genno');

/* Items: code and KEYNO from the "itemno" generator; names of type, colour, unit and warehouse are
   stored copies of the basic codes, as the item screen stores them. */
SET TERM ^ ;
EXECUTE BLOCK
AS
DECLARE VARIABLE cname VARCHAR(120);
DECLARE VARIABLE ename VARCHAR(60);
DECLARE VARIABLE guige VARCHAR(60);
DECLARE VARIABLE typevno VARCHAR(15);
DECLARE VARIABLE colorvno VARCHAR(15);
DECLARE VARIABLE unitvno VARCHAR(15);
DECLARE VARIABLE whvno VARCHAR(15);
DECLARE VARIABLE minqty DOUBLE PRECISION;
DECLARE VARIABLE vprice DOUBLE PRECISION;
DECLARE VARIABLE cprice DOUBLE PRECISION;
DECLARE VARIABLE itemno VARCHAR(15);
BEGIN
    FOR SELECT TRIM(cname), TRIM(ename), TRIM(guige), TRIM(typevno), TRIM(colorvno), TRIM(unitvno),
               TRIM(whvno), minqty, vprice, cprice FROM (
                  SELECT '钢板' cname, 'Steel plate' ename, '2mm*1000*2000' guige, 'RAW' typevno,
                         '000' colorvno, 'KG' unitvno, 'WH01' whvno, 500e0 minqty, 5.6e0 vprice,
                         0e0 cprice FROM RDB$DATABASE
        UNION ALL SELECT '螺丝', 'Screw', 'M4*10', 'RAW', 'BLACK', 'PCS', 'WH01', 2000, 0.05, 0
                    FROM RDB$DATABASE
        UNION ALL SELECT '塑料外壳', 'Plastic housing', '200*150*80', 'PART', 'WHITE', 'PCS', 'WH01', 100,
                         3.2, 0 FROM RDB$DATABASE
        UNION ALL SELECT '包装纸箱', 'Carton', '400*300*300', 'PKG', '000', 'PCS', 'WH01', 200, 1.8, 0
                    FROM RDB$DATABASE
        UNION ALL SELECT '工具箱(红)', 'Tool box, red', 'TB-100', 'FIN', 'RED', 'PCS', 'WH02', 50, 0, 89
                    FROM RDB$DATABASE
        UNION ALL SELECT '工具箱(蓝)', 'Tool box, blue', 'TB-100', 'FIN', 'BLUE', 'PCS', 'WH02', 50, 0, 89
                    FROM RDB$DATABASE
        UNION ALL SELECT '铜线', 'Copper wire', '1.5mm', 'RAW', '000', 'M', 'WH01', 1000, 2.4, 0
                    FROM RDB$DATABASE
    ) items
    INTO :cname, :ename, :guige, :typevno, :colorvno, :unitvno, :whvno, :minqty, :vprice, :cprice
    DO
    BEGIN
        SELECT TKEYNO FROM GENKEYNO('itemno') INTO :itemno;
        INSERT INTO QXITEM (ITEMNO, KEYNO, CNAME, ENAME, VDESC, GUIGE, TYPEVNO, TYPECNAME, COLORVNO,
                            COLORCNAME, WEIGHT, UNITVNO, UNITCNAME, WHVNO, WHCNAME, TIAOMA, MINWHQTY,
                            MAXWHQTY, VENDORUNITPRICE, CUSTUNITPRICE, REMARK, STATUS, PICNO,
                            FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
        VALUES (:itemno, :itemno, :cname, :ename, '', :guige, :typevno,
                (SELECT CNAME FROM QXTYPEL WHERE KEYNO = '60000000000303' AND VNO = :typevno),
                :colorvno,
                (SELECT CNAME FROM QXTYPEL WHERE KEYNO = '60000000000301' AND VNO = :colorvno),
                0, :unitvno,
                (SELECT CNAME FROM QXTYPEL WHERE KEYNO = '60000000000302' AND VNO = :unitvno),
                :whvno,
                (SELECT CNAME FROM QXTYPEL WHERE KEYNO = '60000000000306' AND VNO = :whvno),
                '', :minqty, 99999999, :vprice, :cprice, '', 'O', '',
                CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR');
    END
END^
SET TERM ; ^

/* Vendors ("V" + a "no8" key) and customers ("C" + a "no1" key). */
INSERT INTO VENDOR (VENDORID, CNAME, ENAME, CONTACTS, ADDRESS1, ADDRESS2, PHONENO, FAXNO, EMAIL, REMARK,
                    STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'V' || TKEYNO, '华东钢材有限公司', 'East China Steel Co., Ltd.', '王经理', '上海市宝山区钢城路 18 号',
       '', '021-56780001', '021-56780002', 'sales@ecsteel.example', '', 'O',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM GENKEYNO('no8');
INSERT INTO VENDOR (VENDORID, CNAME, ENAME, CONTACTS, ADDRESS1, ADDRESS2, PHONENO, FAXNO, EMAIL, REMARK,
                    STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'V' || TKEYNO, '顺达五金制品厂', 'Shunda Hardware Factory', '李先生', '广东省东莞市长安镇五金街 6 号',
       '', '0769-85550001', '0769-85550002', 'shunda@hardware.example', '', 'O',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM GENKEYNO('no8');
INSERT INTO VENDOR (VENDORID, CNAME, ENAME, CONTACTS, ADDRESS1, ADDRESS2, PHONENO, FAXNO, EMAIL, REMARK,
                    STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'V' || TKEYNO, '美佳包装材料公司', 'Meijia Packaging Co.', '陈小姐', '江苏省苏州市工业园区 3 号',
       '', '0512-66660001', '', 'order@meijia.example', '', 'O',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM GENKEYNO('no8');

INSERT INTO CUSTOMER (CUSTID, CNAME, ENAME, CONTACTS, ADDRESS1, ADDRESS2, PHONENO, FAXNO, EMAIL, REMARK,
                      STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'C' || TKEYNO, '北方建材贸易公司', 'Northern Building Supplies', '赵经理', '北京市朝阳区建材城 12 号',
       '', '010-65430001', '010-65430002', 'buy@northern.example', '', 'O',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM GENKEYNO('no1');
INSERT INTO CUSTOMER (CUSTID, CNAME, ENAME, CONTACTS, ADDRESS1, ADDRESS2, PHONENO, FAXNO, EMAIL, REMARK,
                      STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'C' || TKEYNO, '万家工具连锁店', 'Wanjia Tool Stores', '孙小姐', '浙江省杭州市西湖区文三路 99 号',
       '', '0571-87650001', '', 'purchase@wanjia.example', '', 'O',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM GENKEYNO('no1');
INSERT INTO CUSTOMER (CUSTID, CNAME, ENAME, CONTACTS, ADDRESS1, ADDRESS2, PHONENO, FAXNO, EMAIL, REMARK,
                      STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE, LASTSTAFF)
SELECT 'C' || TKEYNO, 'Harbour Trading Ltd.', 'Harbour Trading Ltd.', 'Mr. Chan', 'Kowloon Bay, Hong Kong',
       '', '852-27000001', '852-27000002', 'info@harbour.example', '', 'O',
       CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR'
  FROM GENKEYNO('no1');
