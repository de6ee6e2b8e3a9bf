// The call trace as the worker threads write it: CTraderLog behind the
// workers' trace sink.
#pragma once
#include "workers/core/trace_sink.h"

// The process's sink; it keeps no state.
ITraceSink& ApiTraceSink();
