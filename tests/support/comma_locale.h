// A comma-decimal locale (de_DE or fr_FR) set as the process's locale for a
// test's scope, the one before restored after it. Nothing is set when none
// is installed (scripts/install-deps.sh generates de_DE.UTF-8): the test
// then skips.
#pragma once
#include <clocale>
#include <string>

namespace qz_test {

class CCommaLocale {
 public:
  CCommaLocale() {
    const char* saved = std::setlocale(LC_ALL, nullptr);
    previous_ = saved != nullptr ? saved : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        name_ = name;
        break;
      }
    }
  }
  ~CCommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  CCommaLocale(const CCommaLocale&) = delete;
  CCommaLocale& operator=(const CCommaLocale&) = delete;

  explicit operator bool() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }

 private:
  std::string previous_;
  std::string name_;
};

}  // namespace qz_test
