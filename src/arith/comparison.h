// The comparisons, slots 15-20, and the TypeWord operand swap they use.
#pragma once

// SwapOperandTypes is in frame/type_word.h.
#include "frame/type_word.h"
