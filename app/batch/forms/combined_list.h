// The combined list of known and new points as an office delivers it: the known
// points the results use (their h and code from their lists) and the new points,
// failed ones left out, in the order of the input or by point number. It is a point
// list in each of its dialects (list, CSV, TSV), so that --points reads it back.
#pragma once

#include <string_view>

namespace batch {

// (The form itself: makeCombinedListForm of results_form.h.)

// The order of point numbers by --order number: whole numbers (digits alone) first,
// by their value, then every other number in byte order. (Byte order between a whole
// number and another would make no order at all: 2 < 10 by value, 10 < 1a < 2 by
// bytes.) Equal values (007 and 7) go by bytes.
bool numberedBefore(std::string_view a, std::string_view b);

}  // namespace batch
