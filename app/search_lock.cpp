#include "app/search_lock.h"

#include <cstdio>

MachineSearchLock::MachineSearchLock(const char* path) : path_(path ? path : ""), lock_(path) {}

MachineSearchLock::~MachineSearchLock()
{
    if (lock_.Held())
        std::remove(path_.c_str());
}
