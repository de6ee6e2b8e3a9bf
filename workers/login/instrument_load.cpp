/*
 * Sends the change query before anything else, then either clears the table for a full load or
 * refreshes two lists over the cached rows, stopping at the first failure.
 */
#include "workers/login/instrument_load.h"

#include <string>

SInstrumentLoad LoadInstruments(ISessionSteps& steps, CTraderDataMgr& dm, int channel) {
  SInstrumentLoad load;
  const std::string param1 = dm.GetInsSyncParam1();
  const std::string param2 = dm.GetInsSyncParam2();
  const bool cacheRead = dm.IsInstrumentCacheRead();
  // The query stands left of ||, so it is sent even when the cache was not read.
  load.fullPath = steps.QryInstrumentChanges(dm, channel, param1.c_str(), param2.c_str()) != 0 || !cacheRead;
  if (load.fullPath) {
    steps.ClearInstruments(dm);
    dm.SetInstrumentCacheRead(false);
    load.code = steps.LoadAllInstruments(dm, channel);
    if (load.code != 0) load.failed = SInstrumentLoad::kAll;
    return load;
  }
  load.code = steps.QryCombInstruments(dm, channel);
  if (load.code != 0) {
    load.failed = SInstrumentLoad::kCombinations;
    return load;
  }
  load.code = steps.QryProducts(dm, channel);
  if (load.code != 0) {
    load.failed = SInstrumentLoad::kProducts;
    return load;
  }
  dm.SetInstrumentsLoaded(true);
  return load;
}
