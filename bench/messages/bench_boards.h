// The boards the message and user-index benchmarks set up, shared by their files.
#pragma once

#include "bench_session.h"

namespace zun {

bool SetUpUserIndex(BenchSession& board);     // find_user_bench.cpp
bool SetUpMessageBase(BenchSession& session);  // mail_bench.cpp

}  // namespace zun
