// Compiled with the include folders of each of the program's own targets,
// this must fail: the program reaches the file engine only through the data
// layer, so the engine's headers are not there to be found.
#include "jet/database.h"
