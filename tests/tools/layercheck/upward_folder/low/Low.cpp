// Not listed among the manifest's headers.
#include "high/Unlisted.h"
