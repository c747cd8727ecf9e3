#pragma once

#include <QString>

// The basic codes (colours, units, item types, warehouses, departments): one header per type in
// qxtypeh under the type's fixed key, the codes as its lines in qxtypel. Every screen, rule and lookup
// names a type by these keys.
inline const QString kColourTypeKey = QStringLiteral("60000000000301");
inline const QString kUnitTypeKey = QStringLiteral("60000000000302");
inline const QString kItemTypeKey = QStringLiteral("60000000000303");
inline const QString kWarehouseTypeKey = QStringLiteral("60000000000306");
inline const QString kDepartmentTypeKey = QStringLiteral("60000000000307");

// The codes of a type as a lookup offers them, ordered by code: the code under the name codeColumn, then
// OCNAME and OENAME.
QString basic_code_lookup_sql(const QString &typeKey, const QString &codeColumn);
