/*
 * Holds the registered insertion sink as an unowned pointer, null at first.
 */
#include "core/insertion_sink.h"

namespace {
InsertionSink* insertionSink = nullptr;
} // namespace

void SetInsertionSink(InsertionSink* sink) { insertionSink = sink; }
InsertionSink* CurrentInsertionSink() { return insertionSink; }
