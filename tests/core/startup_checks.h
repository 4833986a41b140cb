// What a complete start-up leaves registered with the host, checked the same
// way by both start-up orders.
#pragma once
#include <cstddef>

namespace StartupChecks {
std::size_t CountObjects(int classId);
void ExpectRegisteredOnce();
}  // namespace StartupChecks
