/* The demo cases' bankruptcy orders lie in the past and they have addresses, so that the missing-income
   letters have half-years to ask for: the first case a year and a half ago, the second ten months ago,
   the third six weeks ago (nothing due yet). */

UPDATE JOBCASE SET BOOKDATE = DATEADD(-18 MONTH TO CURRENT_DATE), ADDRESS1 = 'Flat C, 12/F, Harbour Mansion',
                   ADDRESS2 = '38 Gloucester Road', ADDRESS3 = 'Wan Chai'
 WHERE KEYNO = 'JC0000000000001';
UPDATE JOBCASE SET BOOKDATE = DATEADD(-10 MONTH TO CURRENT_DATE), ADDRESS1 = 'Room 5, 3/F, Block B',
                   ADDRESS2 = '11 Shing Mun Road', ADDRESS3 = 'Tsuen Wan'
 WHERE KEYNO = 'JC0000000000002';
UPDATE JOBCASE SET BOOKDATE = DATEADD(-6 WEEK TO CURRENT_DATE) WHERE KEYNO = 'JC0000000000003';
