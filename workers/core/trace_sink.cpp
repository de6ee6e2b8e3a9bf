/*
 * Supplies one shared sink whose inherited methods all write nothing.
 */
#include "workers/core/trace_sink.h"

ITraceSink& NoTraceSink() {
  static ITraceSink none;
  return none;
}
