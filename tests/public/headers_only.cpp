// Built with only include/ on the include path, like a customer's program.
#include "QZTradeApiStruct.h"

#include <cstring>

int main() {
  CVarneObluReqUserLoginField login{};
  std::strncpy(login.BrokerID, "9999", sizeof(login.BrokerID) - 1);
  CQZBulkCancelOrderField cancel{};
  cancel.nCount = 1;
  cancel.OrderKeys[0].FrontID = 1;
  return login.BrokerID[0] == '9' && cancel.OrderKeys[0].FrontID == 1 ? 0 : 1;
}
