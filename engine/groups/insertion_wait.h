// The insertion wait of an operation's start.
#pragma once

class TProgramableDevGroup;

// Waits until a chip is seated (and, first, the last one removed when asked); 1 to go on,
// 0 when the programmer could not be prepared or the wait could not run.
int WaitForInsertion(TProgramableDevGroup* group, const char* title, int requireRemoval, int showContacts);
