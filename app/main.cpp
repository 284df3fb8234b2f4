// Placeholder entry point until the dialogue lands.
#include "geodesy/numerics.h"

int main() {
  initNumericEnvironment();
  return 0;
}
