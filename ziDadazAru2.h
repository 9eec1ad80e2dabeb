/// \file
/// The library's public interface in one include: the stock key, the pool manager, the
/// service interfaces they reach, the platform types, the version, and the missing values.
#pragma once

#include "platform/Exception.h"
#include "platform/Export.h"
#include "platform/String.h"
#include "platform/Version.h"
#include "platform/WinTypes.h"
#include "pool/StockkeyPoolMgr2.h"
#include "service/Interfaces.h"
#include "service/ServiceTypes.h"
#include "stockkey/MissingValues.h"
#include "stockkey/StockKey2.h"
