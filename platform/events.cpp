/*
 * Holds the process-wide event pump pointer; null selects the do-nothing default pump.
 */
#include "platform/events.h"

namespace qv {
namespace {
EventPump defaultPump;
EventPump* current = nullptr;
} // namespace

EventPump& CurrentEventPump() { return current ? *current : defaultPump; }
void SetEventPump(EventPump* pump) { current = pump; }

} // namespace qv
