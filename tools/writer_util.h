// Refusals of the library writers: printed to standard error and logged.
#pragma once

// Prints "refused: <text>" and returns 0.
int WriterRefuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
