/*
 * Copies and destroys both tables memberwise, taking or giving back no service references.
 */
#include "stockkey/StockKeyData.h"

CStockKeyData::CStockKeyData() = default;

CStockKeyData::CStockKeyData(const CStockKeyData& other) = default;

CStockKeyData& CStockKeyData::operator=(const CStockKeyData& other) = default;

CStockKeyData::~CStockKeyData() = default;
