// Hand-made ".qlg" bytes for the tests and the fuzz target that feed the log
// reader what no writer makes: headers with chosen offsets, records with
// lying lengths.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "runtime/byte_order.h"
#include "runtime/qlg_file.h"

// A header as a fresh file has it, with the given key (11 characters).
inline QlgHeader MakeQlgHeader(const char* key) {
  QlgHeader h;
  h.kind_count = 3;
  std::memcpy(h.maker, "Quazmere", 8);
  std::memcpy(h.file_text, "Log file", 8);
  std::strncpy(h.key, key, kQlgKeyLength);
  return h;
}

inline std::string EncodeQlgHeader(const QlgHeader& h, const std::string& key_text = kQlgDefaultKeyText) {
  uint8_t bytes[kQlgHeaderSize];
  h.Encode(bytes);
  QlgScrambleHeader(bytes, key_text);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline QlgHeader ReadQlgHeader(const std::string& path, const std::string& key_text = kQlgDefaultKeyText) {
  uint8_t bytes[kQlgHeaderSize] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  QlgUnscrambleHeader(bytes, key_text);
  QlgHeader h;
  h.Decode(bytes);
  return h;
}

// Overwrites the header of the file at path.
inline void WriteQlgHeader(const std::string& path, const QlgHeader& h) {
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.write(EncodeQlgHeader(h).data(), kQlgHeaderSize);
}

inline void AppendBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One record scrambled with the header's key; its length field says
// `follow` (by default the truth: the stamp and payload that follow it).
inline std::string QlgRecordBytes(const QlgHeader& h, const std::string& payload, int follow = -1,
                                  uint16_t kind = 0) {
  std::string r(kQlgRecordFixed, '\0');
  std::memcpy(&r[4], "12345678 09:30:00", kQlgStampSize);
  r += payload;
  const int length = follow >= 0 ? follow : static_cast<int>(r.size() - 2);
  PutLE16(reinterpret_cast<uint8_t*>(&r[0]), static_cast<uint16_t>(length));
  PutLE16(reinterpret_cast<uint8_t*>(&r[2]), kind);
  QlgXor(reinterpret_cast<uint8_t*>(&r[2]), r.size() - 2, h.key, sizeof h.key);
  return r;
}
