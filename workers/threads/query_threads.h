// The two query threads: requests (queue 3) and replies (queue 4).
#pragma once
#include "workers/threads/query_req_thread.h"
#include "workers/threads/query_rsp_thread.h"
