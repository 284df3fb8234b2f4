#include "numerics/soft_float.h"
