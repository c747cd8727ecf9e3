    /* The product's quantity (@QTY@数量), booked in as one layer keyed by the header's KEYNO: rounded,
       not negative, in a warehouse, and not below what later documents took from the layer. The used
       quantity is the layer's, whatever the caller sent (a screen may send back a value it read before
       later documents took more). */
    NEW.QTY = ROUND(COALESCE(NEW.QTY, 0), 4);
    IF (NEW.QTY < -QTY_TOL()) THEN
        EXCEPTION @INVALID@ '错误:@QTY@数量不能小于 0 !';
    IF (COALESCE(TRIM(NEW.WHVNO), '') = '') THEN
        EXCEPTION @INVALID@ @NO_WAREHOUSE_TEXT@;
    IF (INSERTING) THEN
        NEW.USEQTY = 0;
    ELSE
        NEW.USEQTY = COALESCE((SELECT USEQTY FROM WHM WHERE KEYNO = NEW.KEYNO AND ORIGIN = '@ORIGIN@'), 0);
    IF (NEW.USEQTY - NEW.QTY > QTY_TOL()) THEN
        EXCEPTION E_STOCK_USED '错误:@QTY@数量不能小于已用数量 !';
