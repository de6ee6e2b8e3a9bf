// The public records against their descriptor table: every record is a plain
// structure, and every descriptor (laid out by the generator on its own) agrees
// with what the compiler made of the headers, field by field.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "QZTradeApiStruct.h"
#include "api/record_fields.h"
#include "api/record_list.h"

namespace qz::records {
namespace {

#define QZ_CHECK_PLAIN(R)                                                         \
  static_assert(std::is_trivially_copyable_v<R>, #R " must be trivially copyable"); \
  static_assert(std::is_standard_layout_v<R>, #R " must be standard-layout");
QZ_FOR_EACH_RECORD(QZ_CHECK_PLAIN)
#undef QZ_CHECK_PLAIN

template <typename Field>
constexpr FieldKind KindOf() {
  using Elem = std::remove_all_extents_t<Field>;
  if constexpr (std::is_same_v<Field, char>) return FieldKind::kChar;
  else if constexpr (std::is_array_v<Field> && std::is_same_v<Elem, char>) return FieldKind::kText;
  else if constexpr (std::is_same_v<Field, short>) return FieldKind::kShort;
  else if constexpr (std::is_same_v<Field, int>) return FieldKind::kInt;
  else if constexpr (std::is_same_v<Field, double>) return FieldKind::kDouble;
  else return FieldKind::kRecordArray;
}

// What the compiler made of each record and field, gathered into plain tables
// so that one loop compares them with the descriptors.
struct CompiledRecord {
  const char* name;
  std::size_t size;
  const RecordDesc* desc;
};
const CompiledRecord kCompiledRecords[] = {
#define QZ_RECORD_ROW(R) {#R, sizeof(R), &DescriptorOf<R>()},
    QZ_FOR_EACH_RECORD(QZ_RECORD_ROW)
#undef QZ_RECORD_ROW
};

struct CompiledField {
  const RecordDesc* record;
  const char* name;
  std::size_t offset;
  std::size_t width;
  FieldKind kind;
};
const CompiledField kCompiledFields[] = {
#define QZ_FIELD_ROW(R, F) \
  {&DescriptorOf<R>(), #F, offsetof(R, F), sizeof(R::F), KindOf<decltype(R::F)>()},
    QZ_FOR_EACH_RECORD_FIELD(QZ_FIELD_ROW)
#undef QZ_FIELD_ROW
};

TEST(RecordDescriptors, SizesMatchTheCompiler) {
  ASSERT_EQ(std::size(kCompiledRecords), AllRecords().count);
  for (std::size_t i = 0; i < std::size(kCompiledRecords); ++i) {
    const CompiledRecord& c = kCompiledRecords[i];
    EXPECT_EQ(AllRecords().records[i], c.desc) << c.name;
    EXPECT_STREQ(c.desc->name, c.name);
    EXPECT_EQ(c.desc->size, c.size) << c.name;
  }
}

// Offset, width and kind of every field as the compiler lays it out; the
// descriptors list the fields in declaration order, so order is checked too.
TEST(RecordDescriptors, FieldsMatchTheCompiler) {
  const RecordDesc* record = nullptr;
  std::size_t index = 0;
  for (const CompiledField& c : kCompiledFields) {
    if (c.record != record) {
      if (record != nullptr) {
        EXPECT_EQ(index, record->field_count) << record->name << " has undeclared fields";
      }
      record = c.record;
      index = 0;
    }
    ASSERT_LT(index, record->field_count) << record->name << "." << c.name;
    const FieldDesc& f = record->fields[index++];
    EXPECT_STREQ(f.name, c.name) << record->name;
    EXPECT_EQ(f.offset, c.offset) << record->name << "." << c.name;
    EXPECT_EQ(f.width, c.width) << record->name << "." << c.name;
    EXPECT_EQ(f.kind, c.kind) << record->name << "." << c.name;
  }
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(index, record->field_count) << record->name;
}

std::uint32_t AlignmentOf(const RecordDesc& r);

std::uint32_t AlignmentOf(const FieldDesc& f) {
  switch (f.kind) {
    case FieldKind::kShort: return 2;
    case FieldKind::kInt: return 4;
    case FieldKind::kDouble: return 8;
    case FieldKind::kRecordArray: return AlignmentOf(*f.element);
    default: return 1;
  }
}

std::uint32_t AlignmentOf(const RecordDesc& r) {
  std::uint32_t align = 1;
  for (const FieldDesc& f : r) align = std::max(align, AlignmentOf(f));
  return align;
}

// Every descriptor is walked completely by the list above, fields do not
// overlap, and the record's tail padding is less than its alignment.
TEST(RecordDescriptors, FieldsTileTheRecord) {
  for (const RecordDesc* r : AllRecords()) {
    std::uint32_t end = 0;
    const std::uint32_t align = AlignmentOf(*r);
    for (const FieldDesc& f : *r) {
      EXPECT_EQ(f.offset % AlignmentOf(f), 0u) << r->name << "." << f.name << " is misaligned";
      EXPECT_GE(f.offset, end) << r->name << "." << f.name << " overlaps its predecessor";
      end = f.offset + f.width;
      if (f.kind == FieldKind::kRecordArray) {
        ASSERT_NE(f.element, nullptr) << r->name << "." << f.name;
        EXPECT_EQ(f.width, f.element->size * f.count) << r->name << "." << f.name;
      }
    }
    EXPECT_LE(end, r->size) << r->name;
    EXPECT_LT(r->size - end, align) << r->name << " has more tail padding than its alignment";
  }
}

TEST(RecordDescriptors, LookupByName) {
  std::set<std::string> names;
  for (const RecordDesc* r : AllRecords()) {
    EXPECT_TRUE(names.insert(r->name).second) << r->name << " listed twice";
    EXPECT_EQ(FindRecord(r->name), r);
  }
  EXPECT_EQ(FindRecord("CVarneObluNoSuchField"), nullptr);

  const RecordDesc& order = DescriptorOf<CVarneObluOrderField>();
  const FieldDesc* status = order.Find("StatusMsg");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->offset, offsetof(CVarneObluOrderField, StatusMsg));
  EXPECT_EQ(order.Find("NoSuchField"), nullptr);
}

// The secrets that every log line must mask are flagged as such, and nothing
// else is.
TEST(RecordDescriptors, PasswordFieldsAreFlagged) {
  const std::set<std::string> expected = {
      "CVarneObluReqUserLoginField.Password",
      "CVarneObluReqUserLoginField.OneTimePassword",
      "CVarneObluUserPasswordUpdateField.OldPassword",
      "CVarneObluUserPasswordUpdateField.NewPassword",
      "CVarneObluTradingAccountPasswordUpdateField.OldPassword",
      "CVarneObluTradingAccountPasswordUpdateField.NewPassword",
      "CVarneObluCFMMCTradingAccountKeyField.Text1",
      "CVarneObluBankTransferField.BankPassword",
      "CVarneObluBankTransferField.Password",
      "CVarneObluBankAccountQueryField.BankPassword",
      "CVarneObluBankAccountQueryField.Password",
      "CVarneObluBankTransferNoticeField.BankPassword",
      "CVarneObluBankTransferNoticeField.Password",
      "CVarneObluBankAccountMoneyField.BankPassword",
      "CVarneObluBankAccountMoneyField.Password",
      "CQZEMailLoginField.Password",
      "CQZEMailLoginField.Text1",  // with the alias, the secure login's key password
      "CQZQryWithdrawReservedAccountField.Password",
      "CQZInputWithdrawReservedApplyField.Password",
      "CQZWithdrawReservedCancelField.Password",
      "CQZQryWithdrawReservedApplyField.Password",
  };
  std::set<std::string> flagged;
  for (const RecordDesc* r : AllRecords()) {
    for (const FieldDesc& f : *r) {
      if (f.password) flagged.insert(std::string(r->name) + "." + f.name);
    }
  }
  EXPECT_EQ(flagged, expected);
}

// A pushed transfer notice carries the transfer record at the same offsets, so
// the library can fill one from the other by a plain copy of the common part.
TEST(RecordLayout, NoticeRecordsBeginWithTheirRequestRecord) {
  struct Pair {
    const RecordDesc& longer;
    const RecordDesc& shorter;
  };
  const Pair pairs[] = {
      {DescriptorOf<CVarneObluBankTransferNoticeField>(), DescriptorOf<CVarneObluBankTransferField>()},
      {DescriptorOf<CVarneObluBankAccountMoneyField>(), DescriptorOf<CVarneObluBankAccountQueryField>()},
  };
  for (const Pair& p : pairs) {
    ASSERT_GT(p.longer.field_count, p.shorter.field_count);
    for (std::size_t i = 0; i < p.shorter.field_count; ++i) {
      EXPECT_STREQ(p.longer.fields[i].name, p.shorter.fields[i].name) << p.longer.name;
      EXPECT_EQ(p.longer.fields[i].offset, p.shorter.fields[i].offset) << p.longer.name;
      EXPECT_EQ(p.longer.fields[i].width, p.shorter.fields[i].width) << p.longer.name;
    }
  }
}

}  // namespace
}  // namespace qz::records
