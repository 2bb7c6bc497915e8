// The option property sheets: one page over a descriptor and a state ("Configuration"
// of a set without a page layout, "Device Operation Option"), and the paged
// "Configuration" sheet of a set with a PageLayout. Both match the group's sheet hooks.
#pragma once
#include "devlib/config_state.h"

class QWidget;

// On OK the page's state replaces *state and 1 is returned; Cancel changes nothing (0).
int EditOptionsPage(QWidget* parent, const ConfigDescriptor* descriptor, ConfigState* state, const char* caption);
// One page per layout page (at most 10, tabs "Page 1" ...); on OK each page writes its
// numbers, checked bits and choices back into *state (1), Cancel changes nothing (0).
int EditConfiguration(QWidget* parent, const PageLayout* layout, const ConfigDescriptor* descriptor,
                      ConfigState* state);
