// Descriptors 0, 1 and 2 as the program found them. One that is closed at start
// would be taken by the first file the program opens: a temporary on descriptor 2
// would receive every message, an input on descriptor 0 would pass for standard
// input. So a closed one is opened on the null device before anything else.
#pragma once

namespace batch {

// Opens each closed standard descriptor on the null device and remembers which
// were closed. Called first in main, before anything opens a file.
void reopenClosedStandardDescriptors();

// On Windows, standard output and error in binary mode: the program writes its line
// ends as they are meant, CR LF, and the runtime must not translate them twice.
// Nothing elsewhere.
void writeStandardStreamsAsBytes();

// Whether descriptor 0 was closed at start: then reading `-` fails as a read of a
// closed descriptor does, instead of reading the null device's nothing.
bool standardInputWasClosed();

}  // namespace batch
