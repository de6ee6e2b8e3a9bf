// The lock classes are small enough to live inline in runtime/locks.h; this
// unit anchors them in the runtime library and checks the header stands alone.
#include "runtime/locks.h"
