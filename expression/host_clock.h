// The host's clock for now() and today(): the local time of the machine the
// command runs on, in whole seconds, as the components of a host date.
#pragma once

#include "numrt/reference_host.h"

namespace numrt::expression {

// The local date and time now, to the second (the fraction is dropped).
refhost::DateParts LocalNow();

}  // namespace numrt::expression
