// The fields of the login answer line (6011, 60111) that the library reads,
// counted from 0 as every answer line's fields are (workers/core/answer_line.h).
#pragma once

enum ELoginAnswerField : int {
  kLoginFieldTradingDay = 8,
  kLoginFieldSettlementConfirmed = 14,
  kLoginFieldCosRight = 17,
  kLoginFieldSystemName = 23,  // also the tag that names the instrument cache
  kLoginFieldInsCacheNo = 38,
  kLoginFieldSessionID = 41,
  kLoginFieldLoginText = 43,
  kLoginFieldLoginTime = 44,
};
