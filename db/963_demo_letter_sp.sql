/* Demo committees for the special-proxy forms: four creditors (three bodies, one person) and the
   committee members of the open demo cases: case 12/2024 has two members, 13/2024 one, 2/2025 three (one
   of them named by its English name instead of its creditor id), each with its Official Receiver's
   officer, reference, team and the date of the meeting. */

INSERT INTO CREDITORM (CREDITORID, ENGLISHNAME, CHINESENAME, ADDRESS1, ADDRESS2, ADDRESS3, PHONENO, ATTENTION1,
                       ATTENTION2, ATTENTION3, CREDITORTYPE, STATUS, FIRSTUPDATE, FIRSTSTAFF, LASTUPDATE,
                       LASTSTAFF)
SELECT TRIM(i), TRIM(n), TRIM(c), TRIM(a1), TRIM(a2), TRIM(a3), TRIM(p), TRIM(t1), TRIM(t2), TRIM(t3),
       TRIM(k), 'O', CURRENT_TIMESTAMP, 'SUPERVISOR', CURRENT_TIMESTAMP, 'SUPERVISOR' FROM (
              SELECT 'CRD01' i, 'HARBOUR BANK LIMITED' n, '海港银行' c, '1 Harbour Road' a1, '30/F' a2,
                     'Wan Chai' a3, '2800 3000' p, 'Recovery Department' t1, 'Mr Lam Chi Keung' t2,
                     'Ms Yeung Wai Man' t3, 'BANK' k FROM RDB$DATABASE
    UNION ALL SELECT 'CRD02', 'PEAK FINANCE COMPANY LIMITED', '山顶财务', '8 Garden Road', '5/F', 'Central',
                     '2900 4000', 'Legal Section', 'Ms Chow Mei Ling', 'Mr Ng Kwok Wah', 'FINANCE'
                     FROM RDB$DATABASE
    UNION ALL SELECT 'CRD03', 'COMMISSIONER OF INLAND REVENUE', '税务局局长', '5 Gloucester Road', '',
                     'Wan Chai', '2187 8088', 'Collection Unit', 'Mr Ho Ka Fai', 'Ms Tse Siu Ping',
                     'GOVERNMENT' FROM RDB$DATABASE
    UNION ALL SELECT 'CRD04', 'LAU TAK WING', '刘德荣', 'Flat 3A, 12 Nathan Road', '', 'Kowloon',
                     '9123 4567', '', '', '', 'INDIVIDUAL' FROM RDB$DATABASE
) creditors;

UPDATE JOBCASE SET CCMEMBER1 = 'CRD01', CCMEMBER2 = 'CRD02', APPOINTMENT = '2024-06-18 10:00:00',
       OROFFICER = 'Ms Wong Ka Yee', ORCASENO = 'OR/B/1201/2024', ORTEAM = 'Case Team 3'
 WHERE KEYNO = 'JC0000000000001';
UPDATE JOBCASE SET CCMEMBER1 = 'CRD03', APPOINTMENT = '2024-07-02 10:00:00', OROFFICER = 'Mr Cheung Tin Yau',
       ORCASENO = 'OR/B/1315/2024', ORTEAM = 'Case Team 1'
 WHERE KEYNO = 'JC0000000000002';
UPDATE JOBCASE SET CCMEMBER1 = 'CRD02', CCMEMBER2 = 'LAU TAK WING', CCMEMBER3 = 'CRD01',
       APPOINTMENT = '2025-03-21 14:30:00', OROFFICER = 'Ms Wong Ka Yee', ORCASENO = 'OR/B/0207/2025',
       ORTEAM = 'Case Team 3'
 WHERE KEYNO = 'JC0000000000003';
