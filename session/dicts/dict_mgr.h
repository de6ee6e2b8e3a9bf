// CQZFApiDictMgr: conversion between back-office codes and interface codes.
//
// Request methods convert interface codes into back-office codes before they
// build request texts; reply and push handlers convert back-office codes into
// interface codes before they fill interface records. Every lookup is a pure
// function of constant data (session/dicts/dict_tables.h): no start-up work, no
// locks, usable from any thread and from any static constructor.
//
// A code with no entry converts to '@' (or "@"), which tells the caller that
// the back office sent a code the interface has no name for; an empty code (NUL
// or a blank, the empty text) converts to an empty code unless the map has an
// entry of its own for it.
#pragma once
#include "session/dicts/code_maps.h"

class CQZFApiDictMgr {
 public:
  // No instance is needed: everything is static.
  virtual ~CQZFApiDictMgr() = default;

  // The value for `code` in code map `map`. Absent: '@', or NUL for NUL and
  // ' '. A map outside the enum behaves as a map with no entries.
  static char ConvertChar(char code, ECodeMap map);

  // The value for `text` in text map `map`; the result is the dictionary's
  // own constant text. Absent: "@", or "" for the empty text (a single blank
  // is not empty here). A null text counts as empty.
  static const char* ConvertString(const char* text, ETextMap map);

  // The text for `code` in status-text map `map`. Absent: "@", or "" for NUL
  // and ' '.
  static const char* CharToText(char code, EStatusTextMap map);

  // The interface instrument status for a back-office instrument state;
  // '@' when unknown.
  static char ToInstrumentStatus(const char* state);

  // The interface instrument status for an exchange's trading-phase code.
  // "CZCE" and "DCE" have phase codes of their own; every other exchange uses
  // the common ones. '@' when unknown.
  static char ToInstrumentStatusByExchange(const char* phase, const char* exchange);
};
